/*
 * Supplies the program's dark look: font helpers, a Fusion-based proxy style with its own check
 * box and radio indicators, the application palette, and the window style sheet. The font
 * functions share two cached family lookups, so each list is searched at most once after the
 * application exists. apply_dark_theme registers the font substitutions, installs the style and
 * sets the palette on the application. window_style_sheet fills the five colour markers of one
 * template from the shared colour constants, and controls match its rules through their "kind"
 * property or object name.
 */
#include "app/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <optional>

namespace theme {

namespace {

// The first of `families` that is installed: the face the toolkit would pick
// through the substitutions that apply_dark_theme sets. Asking for it by name
// spares the toolkit its search for a missing first family (a font
// configuration sort of every installed face, once per family and style)
// before it turns to the substitutes. With none of them installed the first
// name stays, and that search picks a similar face as before.
QString installed_family(const QStringList& families)
{
    // Walks the list in preference order and stops at the first family that reports any style.
    for (const QString& family : families) {
        // The font database knows a family by its name in any letter case.
        if (!QFontDatabase::styles(family).isEmpty()) {
            return family;
        }
    }
    // Falling back to the first name lets the toolkit's substitution table, filled by
    // apply_dark_theme, choose the face.
    return families.first();
}

// Looked up once: the installed faces do not change while the program runs.
// Without an application there is no font database to ask yet.
QString resolved_family(const QStringList& families, std::optional<QString>& cache)
{
    // An empty optional means no lookup has been stored yet; once filled, the cached name is
    // returned without touching the font database again.
    if (!cache) {
        // Returning without filling the cache means a later call, made once the application
        // exists, still does the real lookup.
        if (QGuiApplication::instance() == nullptr) {
            return families.first();
        }
        cache = installed_family(families);
    }
    return *cache;
}

QString sans_family()
{
    // One cache per list, kept for the life of the program and shared by every font built from the
    // sans list.
    static std::optional<QString> cache;
    return resolved_family(sans_families(), cache);
}

QString mono_family()
{
    static std::optional<QString> cache;
    return resolved_family(mono_families(), cache);
}

QFont make_font(const QString& family, int pixel_size, bool bold = false)
{
    // Sizes are set in pixels rather than points, so they do not follow the screen's
    // point-to-pixel scaling.
    QFont font(family);
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    return font;
}

// Fusion, with check boxes and radio buttons drawn in the program's colours:
// a rounded box with an accent tick, and a ring that turns accent when selected.
class DarkStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // The proxy owns the Fusion style it wraps and passes on every metric and primitive it does
    // not handle itself.
    DarkStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            // The indicator size that draw_check_box and draw_radio_button inset their shapes
            // from.
            return 18;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            // Matches the 8px spacing the style sheet gives check boxes and radio buttons.
            return 8;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    void drawPrimitive(PrimitiveElement element,
                       const QStyleOption* option,
                       QPainter* painter,
                       const QWidget* widget) const override
    {
        // Only the two indicator primitives are drawn here; all others go to Fusion.
        if (element == PE_IndicatorCheckBox) {
            draw_check_box(option, painter);
            return;
        }
        if (element == PE_IndicatorRadioButton) {
            draw_radio_button(option, painter);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    static void draw_check_box(const QStyleOption* option, QPainter* painter)
    {
        // The enabled state only dims the tick; the box outline looks the same either way.
        const bool enabled = option->state & State_Enabled;
        const bool on = option->state & State_On;
        // Inset by one pixel so the 2px outline is not clipped at the rect's edge; an 18x18 rect
        // at (0,0) gives a 16x16 box at (1,1).
        const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(colors::secondary, 2));
        painter->setBrush(colors::bg_panel);
        painter->drawRoundedRect(box, 4, 4);
        // The tick points are fractions of the box, so with the 16x16 box above the first point is
        // (1+3.52, 1+8.32) = (4.52, 9.32).
        if (on) {
            QPainterPath tick;
            tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
            tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
            QColor mark = colors::accent;
            if (!enabled) {
                // A disabled, ticked box shows the accent tick at 45% opacity.
                mark.setAlphaF(0.45);
            }
            painter->setPen(QPen(mark, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(tick);
        }
        painter->restore();
    }

    static void draw_radio_button(const QStyleOption* option, QPainter* painter)
    {
        const bool on = option->state & State_On;
        // Hover only counts on an enabled button, so a disabled one never lights up under the
        // pointer.
        const bool hover = (option->state & State_MouseOver) && (option->state & State_Enabled);
        const QRectF ring = QRectF(option->rect).adjusted(1, 1, -1, -1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        if (on) {
            // A thick ring in the accent colour around the dark centre.
            const qreal width = ring.width() * 0.28;
            painter->setPen(QPen(hover ? colors::accent_hover : colors::accent, width));
            painter->drawEllipse(ring.adjusted(width / 2, width / 2, -width / 2, -width / 2));
        } else {
            painter->setPen(QPen(hover ? colors::accent_hover : colors::secondary, 2));
            // The unselected ring is a 2px outline inset one more pixel from the ring rectangle.
            painter->drawEllipse(ring.adjusted(1, 1, -1, -1));
        }
        painter->restore();
    }
};

} // namespace

QStringList sans_families()
{
    return {QStringLiteral("Segoe UI"),  QStringLiteral("Noto Sans"),   QStringLiteral("Ubuntu"),
            QStringLiteral("Cantarell"), QStringLiteral("DejaVu Sans"), QStringLiteral("Helvetica Neue"),
            QStringLiteral("Arial")};
}

QStringList mono_families()
{
    return {QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
            QStringLiteral("Menlo"),    QStringLiteral("Monaco"),           QStringLiteral("Courier New")};
}

QFont base_font()
{
    return make_font(sans_family(), 14);
}

QFont small_font()
{
    return make_font(sans_family(), 11);
}

QFont header_font()
{
    return make_font(sans_family(), 14, true);
}

QFont title_font()
{
    return make_font(sans_family(), 15, true);
}

QFont log_font()
{
    QFont font = make_font(mono_family(), 13);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

void apply_dark_theme(QApplication& app)
{
    // Where Segoe UI or Consolas is missing, prefer the common faces of the
    // same kind before the generic fall-back.
    QFont::insertSubstitutions(sans_families().first(), sans_families().mid(1));
    QFont::insertSubstitutions(mono_families().first(), mono_families().mid(1));

    // The application takes ownership of the style object.
    app.setStyle(new DarkStyle);

    QPalette palette;
    // One grey for placeholder text and every disabled text role, matching the #6E7681 used for
    // disabled controls in the style sheet.
    const QColor disabled_text(0x6E, 0x76, 0x81);
    palette.setColor(QPalette::Window, colors::bg_main);
    palette.setColor(QPalette::WindowText, colors::fg_text);
    palette.setColor(QPalette::Base, colors::bg_panel);
    palette.setColor(QPalette::AlternateBase, colors::bg_main);
    palette.setColor(QPalette::Text, colors::fg_text);
    palette.setColor(QPalette::PlaceholderText, disabled_text);
    palette.setColor(QPalette::Button, colors::bg_panel);
    palette.setColor(QPalette::ButtonText, colors::fg_text);
    palette.setColor(QPalette::BrightText, colors::accent_hover);
    palette.setColor(QPalette::Light, colors::secondary);
    palette.setColor(QPalette::Midlight, colors::secondary);
    palette.setColor(QPalette::Mid, colors::secondary);
    palette.setColor(QPalette::Dark, colors::bg_main);
    palette.setColor(QPalette::Shadow, Qt::black);
    // The selection colour of the toolkit's "dark-blue" theme.
    palette.setColor(QPalette::Highlight, QColor(0x1F, 0x6A, 0xA5));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, colors::accent);
    palette.setColor(QPalette::LinkVisited, colors::accent_hover);
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE0));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    // Only the three text roles get the grey; other disabled roles keep the active colours set
    // above.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabled_text);
    }
    // Disabled input fields fall back to the main background, darker than the panel colour of
    // enabled ones.
    palette.setColor(QPalette::Disabled, QPalette::Base, colors::bg_main);
    app.setPalette(palette);
}

QString window_style_sheet()
{
    // The markers stand for %1 main background, %2 panel, %3 text, %4 accent, %5 secondary, the
    // order of the arg call below.
    const QString sheet = QStringLiteral(R"(
QWidget#page, QScrollArea#_main_scroll_frame { background: %1; border: 0; }
QFrame[kind="panel"] { background: %2; border: 1px solid %5; border-radius: 6px; }
QWidget[kind="row"] { background: transparent; }
QLabel { background: transparent; }
QListView#_subfolder_list_frame { background: %2; border: 0; border-radius: 6px; }
QLineEdit[kind="entry"] { background: %2; color: %3; border: 1px solid %5; border-radius: 6px;
                          padding: 2px 6px; selection-background-color: #1F6AA5; }
QLineEdit[kind="entry"]:disabled { color: #6E7681; }
QComboBox[kind="choice"] { background: %2; color: %3; border: 1px solid %5; border-radius: 6px;
                           padding: 2px 6px; }
QComboBox[kind="choice"]:disabled { color: #6E7681; }
QComboBox[kind="choice"] QAbstractItemView { background: %2; color: %3; selection-background-color: #1F6AA5; }
QPushButton[kind="outlined"] { background: %1; color: %4; border: 1px solid %4; border-radius: 6px;
                               padding: 0px 12px; }
QPushButton[kind="outlined"]:hover { background: %2; }
QPushButton[kind="outlined"]:pressed { background: %5; }
QPushButton[kind="outlined"]:focus { outline: none; }
QPushButton[kind="outlined"]:disabled { background: %1; color: #6E7681; border-color: %5; }
QRadioButton, QCheckBox { color: %3; background: transparent; spacing: 8px; }
QRadioButton:hover, QCheckBox:hover { color: %3; }
QPlainTextEdit#log_text { background: %2; color: %3; border: 0; selection-background-color: #1F6AA5; }
QScrollBar { background: %2; border: 0; }
QScrollBar:vertical { width: 14px; margin: 0; }
QScrollBar:horizontal { height: 14px; margin: 0; }
QScrollBar::handle { background: #4A4F55; border-radius: 5px; margin: 2px; }
QScrollBar::handle:hover { background: #696E74; }
QScrollBar::handle:vertical { min-height: 24px; }
QScrollBar::handle:horizontal { min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QScrollBar#page_scrollbar:vertical { width: 12px; background: %1; }
)");
    // Each marker takes the colour's name() string; the argument list must keep this order, or
    // every rule that uses the markers changes colour.
    return sheet.arg(colors::bg_main.name(), colors::bg_panel.name(), colors::fg_text.name(),
                     colors::accent.name(), colors::secondary.name());
}

} // namespace theme

#include "theme.moc"
