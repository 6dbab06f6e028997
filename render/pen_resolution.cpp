/*
 * Works out how rows are drawn. aciToColor maps a colour number to a TColor, and
 * penStyleForLinetype maps a linetype name to a pen style by its first letters. rowPenStyle lets
 * an empty or BYLAYER linetype take its layer's. resolvePens writes pen colour, pen style and
 * layer index into every model line, arc and circle, and colour and layer index into every text,
 * sharing one LayerIndex and one LinetypeStyles cache across the call.
 */
#include "render/pen_resolution.h"

#include <string_view>
#include <vector>

#include "render/layer_index.h"

namespace velmora {

namespace {

// Share of a fully saturated channel at hue `a` degrees, in quarters (the
// hues are multiples of 15 degrees, so the shares are exact).
double hueShare(int a) {
    if (a < 60) return 1;
    if (a < 120) return (120 - a) / 60.0;
    if (a < 240) return 0;
    if (a < 300) return (a - 240) / 60.0;
    return 1;
}

TColor hueWheelColor(int n) {
    // Numbers 10 to 249 give 24 hues 15 degrees apart, ten shades each: n = 10 is hue 0, shade 0,
    // full red 0x0000FF, and n = 11, an odd shade, lifts the other channels to half, giving
    // 0x7F7FFF.
    const int hue = (n / 10 - 1) * 15;
    const int shade = n % 10;
    static constexpr int kBrightness[] = {255, 204, 153, 127, 76};
    // Shades share a brightness in pairs: 0 and 1 use 255, 8 and 9 use 76.
    const double v = kBrightness[shade / 2];
    // Channel 0 is red, 1 green, 2 blue; at hue 120 green gets share 1 and the others 0.
    double shares[3] = {hueShare(hue), hueShare((hue + 240) % 360), hueShare((hue + 120) % 360)};
    TColor color = 0;
    for (int channel = 0; channel < 3; ++channel) {
        double f = shares[channel];
        if (shade % 2 == 1) f = 0.5 + f / 2;
        color |= static_cast<TColor>(static_cast<int>(v * f)) << (8 * channel);
    }
    return color;
}

// The pen style of a row's linetype, its layer's for BYLAYER (or none).
TPenStyle rowPenStyle(const std::u16string& ltype, const TLayer* layer) {
    // Without a layer row, an empty or BYLAYER linetype matches no prefix and so is drawn solid.
    if ((ltype.empty() || ltype == u"BYLAYER") && layer) return penStyleForLinetype(layer->ltype);
    return penStyleForLinetype(ltype);
}

// rowPenStyle for many rows: each linetype's prefixes are tested once, by
// the row's linetype handle or, for BYLAYER, by its layer row.
class LinetypeStyles {
public:
    LinetypeStyles(const DrawingStore& store, const LayerIndex& layers)
        : names_(store.names), layers_(layers), byName_(store.names.size(), kUnknown),
          byLayer_(store.layers.size(), kUnknown) {}

    TPenStyle of(NameRef ltype, int layerIndex) {
        const TLayer* layer = layers_.at(layerIndex);
        // BYLAYER styles are cached per layer row, since every such row on one layer uses that
        // layer's linetype.
        if ((ltype == kEmptyName || ltype == kByLayerName) && layer)
            return cached(byLayer_[static_cast<std::size_t>(layerIndex)], layer->ltype);
        // A name handle beyond the cache, added after construction, is resolved without caching.
        if (ltype.id >= byName_.size()) return rowPenStyle(names_[ltype], layer);
        return cached(byName_[ltype.id], names_[ltype]);
    }

private:
    static constexpr int kUnknown = -1;
    static TPenStyle cached(int& style, const std::u16string& ltype) {
        // Each slot is worked out on first use and reused after.
        if (style == kUnknown) style = penStyleForLinetype(ltype);
        return static_cast<TPenStyle>(style);
    }

    const NameTable& names_;
    const LayerIndex& layers_;
    std::vector<int> byName_;
    std::vector<int> byLayer_;
};

template <class Row>
void resolveGeometryPens(const LayerIndex& layers, LinetypeStyles& styles, std::vector<Row>& rows) {
    for (Row& row : rows) {
        // An unknown layer gives -1, which is stored as the row's layer index and makes styles.of
        // use the row's own linetype.
        const int index = layers.indexOf(row.layer);
        row.PenColor = aciToColor(row.color);
        row.PenStyle = styles.of(row.ltype, index);
        row.layindex = static_cast<SmallInt>(index);
    }
}

const TLayer* findLayer(const DrawingStore& store, const std::u16string& name) {
    for (const TLayer& layer : store.layers)
        if (layer.Name == name) return &layer;
    return nullptr;
}

}  // namespace

void resolvePens(DrawingStore& store) {
    const LayerIndex layers(store);
    LinetypeStyles styles(store, layers);
    resolveGeometryPens(layers, styles, store.modelLines);
    resolveGeometryPens(layers, styles, store.modelArcs);
    resolveGeometryPens(layers, styles, store.modelCircles);
    // Texts get colour and layer index but no pen style.
    for (TTextBlk& text : store.modelTexts) {
        text.PenColor = aciToColor(text.color);
        text.layindex = static_cast<SmallInt>(layers.indexOf(text.layer));
    }
}

int layerIndexOf(const DrawingStore& store, const std::u16string& name) {
    // The first layer with the name wins, as in LayerIndex.
    for (std::size_t i = 0; i < store.layers.size(); ++i)
        if (store.layers[i].Name == name) return static_cast<int>(i);
    return -1;
}

TPenStyle linetypePenStyle(const DrawingStore& store, const std::u16string& ltype,
                           const std::u16string& layerName) {
    return rowPenStyle(ltype, findLayer(store, layerName));
}

TPenStyle penStyleForLinetype(const std::u16string& name) {
    struct Prefix {
        std::u16string_view text;  // upper case
        TPenStyle style;
    };
    // No prefix begins another, so table order does not change the result: DASHED gives psDot,
    // DASHDOT psDashDot.
    static constexpr Prefix kPrefixes[] = {
        {u"CON", psSolid},      {u"HID", psDot},          {u"DASHE", psDot},
        {u"CEN", psDashDot},    {u"BOR", psDashDot},      {u"DASHD", psDashDot},
        {u"DEV", psDashDotDot}, {u"PHA", psDashDotDot},   {u"DOT", psDot},
    };
    // Letter case is ignored for ASCII letters only, as the upper-casing does.
    auto startsWith = [&](std::u16string_view prefix) {
        if (name.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char16_t c = name[i];
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    for (const Prefix& prefix : kPrefixes)
        if (startsWith(prefix.text)) return prefix.style;
    // Any other name, the empty one included, is drawn solid.
    return psSolid;
}

TColor aciToColor(int number) {
    // The sign is dropped; widening first keeps the most negative int from overflowing.
    const long long n = number < 0 ? -static_cast<long long>(number) : number;
    static constexpr TColor kFixed[] = {0xFFFFFF, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00,
                                        0xFF0000, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
    static constexpr TColor kGreys[] = {0x333333, 0x5B5B5B, 0x848484, 0xADADAD, 0xD6D6D6,
                                        0xFFFFFF};
    // 0 and 7 are both white; 250 to 255 are six greys up to white, and anything above 255 is
    // white.
    if (n < 10) return kFixed[n];
    if (n < 250) return hueWheelColor(static_cast<int>(n));
    if (n <= 255) return kGreys[n - 250];
    return 0xFFFFFF;
}

}  // namespace velmora
