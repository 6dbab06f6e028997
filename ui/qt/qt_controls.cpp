// The controls over Qt Widgets.
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>

#include "ui/qt/qt_native.h"

namespace velmora {
namespace {

QString qs(const std::u16string& text) { return QString::fromStdU16String(text); }

// Name of the Qt property under which remember stores a pointer to the owning TControl; controlOf
// reads it back.
const char* const kControlProperty = "velmoraControl";

// Remembers which control a widget belongs to, names it and places it.
template <class W>
std::unique_ptr<TControl::Native> place(W* widget, const std::string& name, Bounds bounds) {
    // The widget already has its parent's container as its Qt parent; only the object name and the
    // geometry are set here.
    widget->setObjectName(QString::fromStdString(name));
    widget->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
    return std::make_unique<TControl::Native>(widget);
}

void remember(TControl& control) {
    // A raw pointer to the control is kept, so controlOf can only return it while that control is
    // alive.
    control.native().widget->setProperty(kControlProperty,
                                         QVariant::fromValue(static_cast<void*>(&control)));
}

// A list whose keyboard moves of the current row count as clicks.
class ListWidget : public QListWidget {
public:
    using QListWidget::QListWidget;
    std::function<void()> movedByKeyboard;

protected:
    // Compares the current row before and after the base handling, and fires only when the row
    // changed and landed on a row (>= 0); for example, Down on the last row fires nothing.
    void keyPressEvent(QKeyEvent* event) override {
        const int before = currentRow();
        QListWidget::keyPressEvent(event);
        if (currentRow() != before && currentRow() >= 0 && movedByKeyboard) movedByKeyboard();
    }
};

// Rows as tall as the tallest face a row's text may be drawn in, and a
// little: a face that stands in for a missing one (or for Japanese) may
// reach deeper than the first face's metrics say, and must not lose its
// descenders.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Starts from the font's own height and measures each family in its fallback list. For
        // example, heights of 13 and 15 give a row of at least 17.
        int tallest = QFontMetrics(option.font).height();
        for (const QString& family : option.font.families()) {
            QFont face(option.font);
            face.setFamilies({family});
            tallest = std::max(tallest, QFontMetrics(face).height());
        }
        // Only ever raises the base hint, never shrinks it.
        size.setHeight(std::max(size.height(), tallest + 2));
        return size;
    }
};

// A picture at its top-left corner that reports left clicks released inside it.
class ImageLabel : public QLabel {
public:
    explicit ImageLabel(QWidget* parent) : QLabel(parent) { setAlignment(Qt::AlignLeft | Qt::AlignTop); }
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        // A release counts only for the left button and only inside the label, so pressing,
        // dragging out and releasing outside is no click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked) clicked();
    }
};

QImage toQImage(const Canvas& canvas) {
    // An 8-bit indexed image, so each byte of the canvas is a palette index.
    QImage image(canvas.width(), canvas.height(), QImage::Format_Indexed8);
    QList<QRgb> table;
    table.reserve(256);
    // TColor keeps red in the low byte, green next and blue in the third byte; for example,
    // 0x0000FF becomes qRgb(255, 0, 0).
    for (TColor c : canvas.palette()) table.push_back(qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    image.setColorTable(table);
    const auto& pixels = canvas.pixels();
    for (int y = 0; y < canvas.height(); ++y)
        std::copy_n(pixels.data() + static_cast<std::size_t>(y) * canvas.width(), canvas.width(), image.scanLine(y));
    return image;
}

}  // namespace

// The widget that new child controls are given as their Qt parent.
QWidget* containerOf(TControl& control) { return control.native().widget.get(); }

TControl* controlOf(const QWidget* widget) {
    if (!widget) return nullptr;
    // A widget without the property yields an invalid QVariant, whose value<void*>() is null, so
    // nullptr comes back.
    return static_cast<TControl*>(widget->property(kControlProperty).value<void*>());
}

// Tahoma comes first, with IPAPGothic as the face for characters Tahoma lacks; RowDelegate
// measures both.
QFont windowFont(int points) {
    QFont font(QStringLiteral("Tahoma"), points);
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("IPAPGothic")});
    return font;
}

TControl::TControl(std::string name, std::unique_ptr<Native> native)
    : name_(std::move(name)), native_(std::move(native)) {}
TControl::~TControl() = default;

Bounds TControl::bounds() const {
    const QRect r = native_->widget->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}
int TControl::fontPoints() const { return native_->widget->font().pointSize(); }
// Goes through windowFont, so the fallback family list is kept and only the size changes.
void TControl::setFontPoints(int points) { native_->widget->setFont(windowFont(points)); }
std::u16string TControl::hint() const { return native_->widget->toolTip().toStdU16String(); }
void TControl::setHint(const std::u16string& hint) { native_->widget->setToolTip(qs(hint)); }
// True for TabFocus and StrongFocus, but false for ClickFocus, which is what a TEdit without
// tabStop gets.
bool TControl::takesTabStop() const { return native_->widget->focusPolicy() & Qt::TabFocus; }
void TControl::setFocus() { native_->widget->setFocus(Qt::OtherFocusReason); }

// ---- buttons, labels, check boxes ----

TButton::TButton(TControl& parent, std::string name, const std::u16string& caption, Bounds bounds)
    : TControl(name, place(new QPushButton(qs(caption), containerOf(parent)), name, bounds)) {
    // remember runs after place so controlOf works for the new widget. onClick is read at click
    // time, so it can be set after construction.
    remember(*this);
    QObject::connect(&native().as<QPushButton>(), &QPushButton::clicked, [this] {
        if (onClick) onClick();
    });
}
std::u16string TButton::caption() const { return native().as<QPushButton>().text().toStdU16String(); }

TLabel::TLabel(TControl& parent, std::string name, const std::u16string& caption, Position position)
    : TControl(name, place(new QLabel(qs(caption), containerOf(parent)), name, {position.x, position.y, 0, 0})) {
    remember(*this);
    // The label is placed with zero width and height, and adjustSize then fits it to its caption.
    native().widget->adjustSize();
}
std::u16string TLabel::caption() const { return native().as<QLabel>().text().toStdU16String(); }

TCheckBox::TCheckBox(TControl& parent, std::string name, const std::u16string& caption, Bounds bounds)
    : TControl(name, place(new QCheckBox(qs(caption), containerOf(parent)), name, bounds)) {
    remember(*this);
}
std::u16string TCheckBox::caption() const { return native().as<QCheckBox>().text().toStdU16String(); }
bool TCheckBox::checked() const { return native().as<QCheckBox>().isChecked(); }
void TCheckBox::setChecked(bool checked) { native().as<QCheckBox>().setChecked(checked); }

// ---- edits ----

TEdit::TEdit(TControl& parent, std::string name, Bounds bounds, const EditStyle& style)
    : TControl(name, place(new QLineEdit(containerOf(parent)), name, bounds)) {
    remember(*this);
    auto& edit = native().as<QLineEdit>();
    edit.setReadOnly(style.readOnly);
    if (style.centred) edit.setAlignment(Qt::AlignCenter);
    if (style.digitsOnly) {
        // The pattern accepts only digits, the empty text included; input methods are turned off
        // for such edits.
        edit.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), &edit));
        edit.setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    // ClickFocus keeps the edit out of the tab order but still focusable by mouse.
    if (!style.tabStop) edit.setFocusPolicy(Qt::ClickFocus);
    edit.setPlaceholderText(qs(style.textHint));
    // textChanged is emitted for setText as well as for typing, so onChange fires on both.
    QObject::connect(&edit, &QLineEdit::textChanged, [this] {
        if (onChange) onChange();
    });
}
std::u16string TEdit::text() const { return native().as<QLineEdit>().text().toStdU16String(); }
void TEdit::setText(const std::u16string& text) { native().as<QLineEdit>().setText(qs(text)); }
bool TEdit::readOnly() const { return native().as<QLineEdit>().isReadOnly(); }
// Compares the whole alignment, so it is true only when the alignment is exactly AlignCenter.
bool TEdit::centred() const { return native().as<QLineEdit>().alignment() == Qt::AlignCenter; }
std::u16string TEdit::textHint() const { return native().as<QLineEdit>().placeholderText().toStdU16String(); }

// ---- lists ----

TListBox::TListBox(TControl& parent, std::string name, Bounds bounds)
    : TControl(name, place(new ListWidget(containerOf(parent)), name, bounds)) {
    remember(*this);
    auto& list = native().as<ListWidget>();
    list.setItemDelegate(new RowDelegate(&list));  // owned by the list
    auto click = [this] {
        if (onClick) onClick();
    };
    // Keyboard moves and mouse clicks share one callback, so both reach onClick; a programmatic
    // setItemIndex emits neither.
    list.movedByKeyboard = click;
    QObject::connect(&list, &QListWidget::itemClicked, click);
    QObject::connect(&list, &QListWidget::itemDoubleClicked, [this] {
        if (onDblClick) onDblClick();
    });
}
int TListBox::count() const { return native().as<QListWidget>().count(); }
std::u16string TListBox::item(int row) const {
    const QListWidgetItem* it = native().as<QListWidget>().item(row);
    return it ? it->text().toStdU16String() : std::u16string();
}
void TListBox::addItem(const std::u16string& text) { native().as<QListWidget>().addItem(qs(text)); }
// Repainting is off while the list is cleared and refilled in one addItems call; clear also drops
// the current row and the selection.
void TListBox::setItems(const std::vector<std::u16string>& items) {
    auto& list = native().as<QListWidget>();
    list.setUpdatesEnabled(false);
    list.clear();
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& text : items) texts.push_back(qs(text));
    list.addItems(texts);
    list.setUpdatesEnabled(true);
}
void TListBox::clear() { native().as<QListWidget>().clear(); }
int TListBox::itemIndex() const {
    const auto& list = native().as<QListWidget>();
    const QListWidgetItem* current = list.currentItem();
    // Returns -1 when there is no current item, or when the current item is not selected, as after
    // clearSelection.
    return current && current->isSelected() ? list.currentRow() : -1;
}
void TListBox::setItemIndex(int row) {
    auto& list = native().as<QListWidget>();
    // A negative row clears both the selection and the current row, so itemIndex then returns -1.
    if (row < 0) {
        list.clearSelection();
        list.setCurrentRow(-1);
    } else {
        list.setCurrentRow(row);
    }
}
std::optional<std::u16string> TListBox::selectedText() const {
    const int row = itemIndex();
    if (row < 0) return std::nullopt;
    return item(row);
}
int TListBox::indexOf(const std::u16string& text) const {
    const auto found = native().as<QListWidget>().findItems(qs(text), Qt::MatchExactly);
    // Matching is exact; with duplicate texts, the row of the first match is returned.
    return found.isEmpty() ? -1 : native().as<QListWidget>().row(found.front());
}

// ---- image, progress bar ----

TImage::TImage(TControl& parent, std::string name, Bounds bounds)
    : TControl(name, place(new ImageLabel(containerOf(parent)), name, bounds)) {
    remember(*this);
    native().as<ImageLabel>().clicked = [this] {
        if (onClick) onClick();
    };
}
void TImage::showPicture() {
    auto& label = native().as<ImageLabel>();
    // The canvas is converted again on every call, and repaint draws at once instead of waiting
    // for a scheduled update. Without a picture, the label is emptied.
    if (picture_) {
        label.setPixmap(QPixmap::fromImage(toQImage(*picture_)));
        label.repaint();
    } else {
        label.clear();
    }
}

TProgressBar::TProgressBar(TControl& parent, std::string name, Bounds bounds)
    : TControl(name, place(new QProgressBar(containerOf(parent)), name, bounds)) {
    remember(*this);
    auto& bar = native().as<QProgressBar>();
    // Starts at 0 of 100; setMaximum changes only the top of the range.
    bar.setRange(0, 100);
    bar.setValue(0);
    bar.setTextVisible(false);
    // valueChanged is emitted whenever the value changes, setPosition included, so onChange sees
    // programmatic moves too.
    QObject::connect(&bar, &QProgressBar::valueChanged, [this](int value) {
        if (onChange) onChange(value);
    });
}
int TProgressBar::maximum() const { return native().as<QProgressBar>().maximum(); }
void TProgressBar::setMaximum(int maximum) { native().as<QProgressBar>().setMaximum(maximum); }
int TProgressBar::position() const { return native().as<QProgressBar>().value(); }
void TProgressBar::setPosition(int position) { native().as<QProgressBar>().setValue(position); }

// ---- pages ----

TPageControl::TPageControl(TControl& parent, std::string name, Bounds bounds)
    : TControl(name, place(new QTabWidget(containerOf(parent)), name, bounds)) {
    remember(*this);
    // onChange fires for user and programmatic page changes alike.
    QObject::connect(&native().as<QTabWidget>(), &QTabWidget::currentChanged, [this] {
        if (onChange) onChange();
    });
}
std::u16string TPageControl::pageCaption(int index) const {
    return native().as<QTabWidget>().tabText(index).toStdU16String();
}
int TPageControl::activePageIndex() const { return native().as<QTabWidget>().currentIndex(); }
void TPageControl::setActivePageIndex(int index) { native().as<QTabWidget>().setCurrentIndex(index); }

TTabSheet::TTabSheet(TPageControl& owner, std::string name, const std::u16string& caption)
    : TControl(name, std::make_unique<Native>(new QWidget)) {
    native().widget->setObjectName(QString::fromStdString(name));
    remember(*this);
    owner.native().as<QTabWidget>().addTab(native().widget.get(), qs(caption));
}

// ---- the form ----

TForm::TForm(std::string name, const FormStyle& style)
    : TControl(name, std::make_unique<Native>(new QWidget(nullptr, Qt::Window))) {
    QWidget& form = *native().widget;
    form.setObjectName(QString::fromStdString(name));
    remember(*this);
    // Without stayOnTop the window keeps Qt's default decorations. With it, CustomizeWindowHint
    // limits them to the listed ones, which leaves out the maximize button that hasMaximizeButton
    // checks for.
    Qt::WindowFlags flags = Qt::Window;
    if (style.stayOnTop)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint;
    form.setWindowFlags(flags);
    form.setWindowTitle(qs(style.caption));
    form.setFont(windowFont(style.fontPoints));
    // A fixed size sets the minimum and maximum sizes equal, which is what resizable() tests.
    form.setFixedSize(style.clientSize.width, style.clientSize.height);
}
TForm::~TForm() {
    while (!owned_.empty()) owned_.pop_back();  // children before their parents
}
std::u16string TForm::caption() const { return native().widget->windowTitle().toStdU16String(); }
Extent TForm::clientSize() const { return {native().widget->width(), native().widget->height()}; }
// The frame geometry includes the title bar and borders, so this is at least clientSize.
Extent TForm::outerSize() const {
    const QSize s = native().widget->frameGeometry().size();
    return {s.width(), s.height()};
}
Position TForm::position() const { return {native().widget->pos().x(), native().widget->pos().y()}; }
void TForm::moveTo(Position position) { native().widget->move(position.x, position.y); }
void TForm::show() { native().widget->show(); }
bool TForm::visible() const { return native().widget->isVisible(); }
void TForm::restore() {
    QWidget& form = *native().widget;
    // Clears only the minimized and maximized bits and keeps the others, such as active.
    form.setWindowState(form.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}
bool TForm::minimized() const { return native().widget->windowState() & Qt::WindowMinimized; }
// Adds the minimized bit and keeps the rest, so restore brings back the earlier state.
void TForm::minimize() { native().widget->setWindowState(native().widget->windowState() | Qt::WindowMinimized); }
bool TForm::stayOnTop() const { return native().widget->windowFlags() & Qt::WindowStaysOnTopHint; }
bool TForm::hasMaximizeButton() const { return native().widget->windowFlags() & Qt::WindowMaximizeButtonHint; }
// False only when the minimum and maximum sizes are equal, as the constructor's setFixedSize makes
// them.
bool TForm::resizable() const { return native().widget->minimumSize() != native().widget->maximumSize(); }

}  // namespace velmora
