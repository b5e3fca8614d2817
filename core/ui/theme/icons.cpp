#include "ui/theme/icons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <optional>
#include <utility>

namespace orvelle::ui {
namespace {

struct IconNames {
    const char* theme;
    const char* file;
};

IconNames names(IconId id)
{
    switch (id) {
        case IconId::CreatedLinks:
            return {"document-send", "created-links"};
        case IconId::OpenedLinks:
            return {"document-open-recent", "opened-links"};
        case IconId::RelinkedPaths:
            return {"emblem-symbolic-link", "relinked-paths"};
        case IconId::CloudProviders:
            return {"folder-remote", "cloud-providers"};
        case IconId::Settings:
            return {"preferences-system", "settings"};
        case IconId::Help:
            return {"help-browser", "help"};
        case IconId::Changelog:
            return {"view-list-details", "changelog"};
        case IconId::About:
            return {"help-about", "about"};
        case IconId::Open:
            return {"document-open", "open"};
        case IconId::Copy:
            return {"edit-copy", "copy"};
        case IconId::Delete:
            return {"edit-delete", "delete"};
        case IconId::Relink:
            return {"insert-link", "relink"};
        case IconId::Expand:
            return {"go-down", "expand"};
        case IconId::Collapse:
            return {"go-up", "collapse"};
        case IconId::More:
            return {"open-menu", "more"};
        case IconId::Actions:
            return {"configure", "actions"};
        case IconId::Error:
            return {"dialog-error", "error"};
        case IconId::Close:
            return {"window-close", "close"};
    }
    Q_UNREACHABLE();
    return {"", ""};
}

// Paints a black-on-transparent SVG in the palette's text colour. The palette is read at each
// paint so that switching between light and dark needs no new icons.
class TintedSvgEngine final : public QIconEngine {
public:
    explicit TintedSvgEngine(QString path, std::optional<QColor> color = std::nullopt)
        : path_(std::move(path)), color_(std::move(color))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap image = scaledPixmap(rect.size(), mode, state, ratio);
        painter->drawPixmap(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const QSize pixels = size * scale;
        QPixmap result(pixels);
        result.fill(Qt::transparent);
        if (pixels.isEmpty())
            return result;
        QSvgRenderer renderer(path_);
        QPainter painter(&result);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        // Keeps the drawing's coverage and replaces its colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), color_.value_or(iconColor(QGuiApplication::palette(), mode)));
        painter.end();
        result.setDevicePixelRatio(scale);
        return result;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new TintedSvgEngine(path_, color_); }
    QString key() const override { return QStringLiteral("orvelle-tinted-svg"); }
    bool isNull() override { return !QSvgRenderer(path_).isValid(); }

private:
    QString path_;
    std::optional<QColor> color_;
};

}  // namespace

QString themeIconName(IconId id)
{
    return QString::fromLatin1(names(id).theme);
}

QString fallbackIconPath(IconId id)
{
    return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(names(id).file));
}

QColor iconColor(const QPalette& palette, QIcon::Mode mode)
{
    switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        case QIcon::Selected:
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        case QIcon::Normal:
        case QIcon::Active:
            break;
    }
    return palette.color(QPalette::Active, QPalette::WindowText);
}

QIcon fallbackIcon(IconId id)
{
    return QIcon(new TintedSvgEngine(fallbackIconPath(id)));
}

QIcon fallbackIcon(IconId id, const QColor& color)
{
    return QIcon(new TintedSvgEngine(fallbackIconPath(id), color));
}

QIcon icon(IconId id)
{
    return QIcon::fromTheme(themeIconName(id), fallbackIcon(id));
}

}  // namespace orvelle::ui
