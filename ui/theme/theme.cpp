#include "ui/theme/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <cmath>

namespace orvelle::ui {

namespace {

constexpr double kReadable = 4.5;

double channel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// The accent's hue, darkened or lightened only as far as it takes to read on the background.
QColor readableOn(QColor color, const QColor& background)
{
    const bool darken = luminance(background) > 0.18;
    for (int step = 0; step < 40 && contrastRatio(color, background) < kReadable; ++step)
        color = darken ? color.darker(108) : color.lighter(108);
    if (contrastRatio(color, background) < kReadable)
        color = darken ? QColor(Qt::black) : QColor(Qt::white);
    return color;
}

// Black or white, whichever reads better; one of the two always reaches 4.5 on any colour.
QColor textOn(const QColor& background)
{
    return contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background) ? QColor(Qt::black)
                                                                                        : QColor(Qt::white);
}

struct Surfaces {
    QColor window, base, alternateBase, button, text, tooltipBase;
    QColor light, midlight, mid, dark, shadow;
    QColor placeholder, disabledText, disabledHighlight;
};

Surfaces surfacesFor(Appearance appearance)
{
    if (appearance == Appearance::dark)
        return {QColor(0x2B, 0x2B, 0x2B), QColor(0x1E, 0x1E, 0x1E), QColor(0x26, 0x26, 0x26), QColor(0x35, 0x35, 0x35),
                QColor(0xE6, 0xE6, 0xE6), QColor(0x3C, 0x3C, 0x3C), QColor(0x4A, 0x4A, 0x4A), QColor(0x3F, 0x3F, 0x3F),
                QColor(0x24, 0x24, 0x24), QColor(0x1A, 0x1A, 0x1A), QColor(0x0F, 0x0F, 0x0F), QColor(0x9A, 0x9A, 0x9A),
                QColor(0x70, 0x70, 0x70), QColor(0x45, 0x45, 0x45)};
    return {QColor(0xF3, 0xF3, 0xF3), QColor(0xFF, 0xFF, 0xFF), QColor(0xF5, 0xF5, 0xF5), QColor(0xF3, 0xF3, 0xF3),
            QColor(0x1E, 0x1E, 0x1E), QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0xE3, 0xE3, 0xE3),
            QColor(0xB8, 0xB8, 0xB8), QColor(0x9F, 0x9F, 0x9F), QColor(0x76, 0x76, 0x76), QColor(0x6E, 0x6E, 0x6E),
            QColor(0x9A, 0x9A, 0x9A), QColor(0xC8, 0xC8, 0xC8)};
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette makePalette(QColor accent, Appearance appearance)
{
    const Surfaces s = surfacesFor(appearance);
    QPalette palette;
    palette.setColor(QPalette::Window, s.window);
    palette.setColor(QPalette::WindowText, s.text);
    palette.setColor(QPalette::Base, s.base);
    palette.setColor(QPalette::AlternateBase, s.alternateBase);
    palette.setColor(QPalette::Text, s.text);
    palette.setColor(QPalette::Button, s.button);
    palette.setColor(QPalette::ButtonText, s.text);
    palette.setColor(QPalette::BrightText, appearance == Appearance::dark ? QColor(Qt::white) : QColor(Qt::black));
    palette.setColor(QPalette::Light, s.light);
    palette.setColor(QPalette::Midlight, s.midlight);
    palette.setColor(QPalette::Mid, s.mid);
    palette.setColor(QPalette::Dark, s.dark);
    palette.setColor(QPalette::Shadow, s.shadow);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, textOn(accent));
    // Links sit on the base colour; the accent as it is reads poorly on white.
    const QColor link = readableOn(accent, s.base);
    palette.setColor(QPalette::Link, link);
    palette.setColor(QPalette::LinkVisited, appearance == Appearance::dark ? link.lighter(115) : link.darker(125));
    palette.setColor(QPalette::PlaceholderText, s.placeholder);
    palette.setColor(QPalette::ToolTipBase, s.tooltipBase);
    palette.setColor(QPalette::ToolTipText, s.text);

    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText,
          QPalette::PlaceholderText, QPalette::Link, QPalette::LinkVisited})
        palette.setColor(QPalette::Disabled, role, s.disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, s.disabledHighlight);
    return palette;
}

QColor errorColor(const QPalette& palette)
{
    return readableOn(QColor(0xD3, 0x2F, 0x2F), palette.color(QPalette::Window));
}

void applyTheme(QColor accent, Appearance appearance)
{
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(makePalette(accent, appearance));
}

void followAppearance(platform::AppearanceSource* source, QColor accent)
{
    // A desktop that states no preference may still have dressed the application dark through
    // its platform theme; the palette it handed us, read before ours replaces it, tells.
    const Appearance unstated =
        QApplication::palette().color(QPalette::Window).lightness() < 128 ? Appearance::dark : Appearance::light;
    if (!source) {
        applyTheme(accent, unstated);
        return;
    }
    auto apply = [source, accent, unstated] { applyTheme(accent, source->current().value_or(unstated)); };
    apply();
    QObject::connect(source, &platform::AppearanceSource::changed, qApp, apply);
}

void paintPanel(QWidget& widget, int radius, QPalette::ColorRole fill, QPalette::ColorRole edge)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the edge's one pixel lies on whole pixels.
    QPainterPath panel;
    panel.addRoundedRect(QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(panel, widget.palette().brush(fill));
    painter.setPen(QPen(widget.palette().color(edge), 1));
    painter.drawPath(panel);
}

}  // namespace orvelle::ui
