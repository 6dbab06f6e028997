// Plain records of the drawing store. Field names follow the DXF group codes
// and the romanised words the rest of the system uses; do not rename them.
// Every record starts zeroed (empty strings, 0, false); defaults that a file
// format implies (scale 1, extrusion +Z, linetype BYLAYER) are the readers' job.
// The names a row holds are handles into the store's name table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/name_table.h"

namespace velmora {

using Extended = long double;
using SmallInt = std::int16_t;
using Integer = std::int32_t;
using TColor = std::uint32_t;  // 0x00BBGGRR

// The values are fixed numbers stored in one byte; every record that has a PenStyle starts at
// psSolid (0).
enum TPenStyle : std::uint8_t {
    psSolid = 0,
    psDash = 1,
    psDot = 2,
    psDashDot = 3,
    psDashDotDot = 4,
    psClear = 5,
    psInsideFrame = 6,
    psUserStyle = 7,
    psAlternate = 8,
};

// All three coordinates start at 0, so a code210 that no reader set is (0, 0, 0). Equality is
// exact, component by component, with no tolerance.
struct TAcadPoint {
    Extended x = 0;
    Extended y = 0;
    Extended z = 0;
    friend bool operator==(const TAcadPoint&, const TAcadPoint&) = default;
};

// Unlike the entity rows, a layer keeps its name and linetype as strings of its own, not handles.
// layerColor finds a layer by comparing Name, so "Wall" and "WALL" are separate rows.
struct TLayer {
    std::u16string Name;
    SmallInt color = 0;
    SmallInt code70 = 0;
    std::u16string ltype;
    bool visible = false;
    std::u16string Comment;
};

// A view row also holds its name as its own string; height and width are plain doubles, while
// center keeps Extended coordinates.
struct TViewTbl {
    std::u16string name;
    TAcadPoint center;
    double height = 0;
    double width = 0;
    SmallInt code70 = 0;
};

// The three name fields start as handle 0, kEmptyName, which reads as the empty text in any table,
// since every NameTable interns "" first.
struct TAcadLineBlk {
    NameRef bname;
    NameRef layer;
    NameRef ltype;
    SmallInt color = 0;
    TAcadPoint st;
    TAcadPoint ed;
    // PenColor keeps red in the low byte: pure red is 0x000000FF, which bitmapOf turns into the
    // pixel 0xFFFF0000 by swapping the red and blue bytes and setting full alpha.
    TColor PenColor = 0;
    TPenStyle PenStyle = psSolid;
    SmallInt code67 = 0;
    TAcadPoint code210;
    SmallInt layindex = 0;
    double atsumi = 0;
    SmallInt convtype = 0;
    bool lwpflag = false;
    bool checked = false;
    SmallInt code60 = 0;
};

struct TCircleBlk {
    NameRef bname;
    NameRef layer;
    NameRef ltype;
    SmallInt color = 0;
    TAcadPoint center;
    double hankei = 0;
    TColor PenColor = 0;
    TPenStyle PenStyle = psSolid;
    SmallInt code67 = 0;
    TAcadPoint code210;
    SmallInt layindex = 0;
    bool checked = false;
    SmallInt code60 = 0;
};

struct TArcBlk {
    NameRef bname;
    NameRef layer;
    NameRef ltype;
    SmallInt color = 0;
    TAcadPoint center;
    double hankei = 0;
    double st = 0;  // degrees
    double ed = 0;  // degrees
    TColor PenColor = 0;
    TPenStyle PenStyle = psSolid;
    SmallInt code67 = 0;
    TAcadPoint code210;
    SmallInt layindex = 0;
    double atsumi = 0;
    bool lwpflag = false;
    bool checked = false;
    SmallInt code60 = 0;
};

// scale starts at (0, 0, 0) like every point. Because equal names share a handle, name can be
// compared with TBlockBlk::name directly.
struct TInsertBlk {
    NameRef name;
    NameRef layer;
    NameRef ltype;
    TAcadPoint base;
    TAcadPoint scale;  // the DXF reader supplies (1, 1, 1) when the file gives none
    SmallInt color = 0;
    double rotate = 0;  // degrees
    SmallInt code66 = 0;
    TColor PenColor = 0;
    TPenStyle PenStyle = psSolid;
    SmallInt code67 = 0;
    TAcadPoint code210;
    SmallInt layindex = 0;
    NameRef dimBlkName;
    SmallInt code60 = 0;
};

struct TBlockBlk {
    NameRef name;
    NameRef layer;
    NameRef ltype;
    TAcadPoint base;
    SmallInt layindex = 0;
    // Each block carries its own vector of inserts, so copying a TBlockBlk copies that vector too.
    std::vector<TInsertBlk> InsertAry;
    SmallInt code60 = 0;
};

struct TLwpVer {
    Integer ihand = 0;
    TAcadPoint code10;
    double code42 = 0;  // bulge of the segment starting here
};

struct TLwpBlk {
    NameRef bname;
    NameRef layer;
    NameRef ltype;
    Integer ihand = 0;
    SmallInt color = 0;
    double code38 = 0;
    SmallInt code67 = 0;
    SmallInt code70 = 0;
    SmallInt code71 = 0;
    SmallInt code72 = 0;
    SmallInt code73 = 0;
    SmallInt code74 = 0;
    TAcadPoint code210;
    TColor PenColor = 0;
    TPenStyle PenStyle = psSolid;
    SmallInt layindex = 0;
    // verAry holds the row's vertices in a vector of its own, copied whenever the row is copied.
    std::vector<TLwpVer> verAry;
    SmallInt code60 = 0;
};

struct TTextBlk {
    NameRef bname;
    NameRef layer;
    SmallInt color = 0;
    TAcadPoint pt10;
    TAcadPoint pt11;
    double code40 = 0;
    double code41 = 0;
    double code44 = 0;
    double code50 = 0;
    SmallInt code72 = 0;
    SmallInt code73 = 0;
    SmallInt code70 = 0;
    SmallInt code71 = 0;
    // The text is a UTF-16 string owned by the row. Unlike the line, circle and arc rows, this
    // record has no linetype handle and no pen style.
    std::u16string str;
    bool mtflag = false;
    bool atflag = false;
    TColor PenColor = 0;
    SmallInt code67 = 0;
    TAcadPoint code210;
    SmallInt layindex = 0;
    bool checked = false;
    SmallInt code60 = 0;
};

struct TFaceBlk {
    NameRef bname;
    NameRef layer;
    NameRef ltype;
    SmallInt color = 0;
    // All four points start at zero; count is a separate field, and nothing in the record ties it
    // to how many entries of pt are used.
    TAcadPoint pt[4];
    TColor PenColor = 0;
    TPenStyle PenStyle = psSolid;
    SmallInt code67 = 0;
    SmallInt code70 = 0;
    SmallInt count = 0;
    SmallInt layindex = 0;
    SmallInt code60 = 0;
};

struct TEllipseBlk {
    NameRef bname;
    NameRef layer;
    NameRef ltype;
    SmallInt color = 0;
    TAcadPoint center;
    TAcadPoint endpoint;  // major axis end, relative to the centre
    double henpei = 0;    // minor to major ratio
    double kaisi = 0;     // start parameter, radians
    double owari = 0;     // end parameter, radians
    TAcadPoint code210;
    SmallInt layindex = 0;
    SmallInt code60 = 0;
};

struct TSolidBlk {
    NameRef bname;
    NameRef layer;
    NameRef ltype;
    SmallInt color = 0;
    TAcadPoint p1;
    TAcadPoint p2;
    TAcadPoint p3;
    TAcadPoint p4;
    SmallInt code60 = 0;
};

struct TLeaderBlk {
    NameRef bname;
    NameRef layer;
    NameRef ltype;
    SmallInt color = 0;
    double code41 = 0;
    SmallInt code76 = 0;
    TAcadPoint p1;
    TAcadPoint p2;
    TAcadPoint p3;
    SmallInt code60 = 0;
};

struct TDimensionBlk {
    NameRef bname;
    NameRef layer;
    NameRef ltype;
    SmallInt color = 0;
    NameRef dimblkName;
    TAcadPoint p0;
    TAcadPoint p1;
    TAcadPoint p2;
    TAcadPoint p3;
    TAcadPoint p4;
    TAcadPoint p5;
    // P6 is capitalised while p0 to p5 are not, and dimblkName differs in case from
    // TInsertBlk::dimBlkName; each spelling is used as it stands.
    TAcadPoint P6;
    SmallInt dimtype = 0;
    double code40 = 0;
    double code50 = 0;
    double code51 = 0;
    TAcadPoint code210;
    SmallInt code60 = 0;
};

struct TSplineBlk {
    NameRef bname;
    NameRef layer;
    NameRef ltype;
    Integer ihand = 0;
    SmallInt color = 0;
    SmallInt code70 = 0;
    SmallInt code71 = 0;
    SmallInt code72 = 0;
    SmallInt code73 = 0;
    SmallInt code74 = 0;
    TAcadPoint code210;
    TColor PenColor = 0;
    TPenStyle PenStyle = psSolid;
    SmallInt layindex = 0;
    // The three vectors are independent: nothing in the record keeps their lengths related, so
    // each is indexed only within its own size.
    std::vector<TAcadPoint> code10Ary;
    std::vector<double> code40Ary;
    std::vector<double> code41Ary;
    SmallInt code60 = 0;
};

}  // namespace velmora
