#include "ui/theme/icons.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <optional>
#include <memory>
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
        case IconId::NotificationCreate:
            return {"notification-new", "notification-create"};
        case IconId::NotificationOpen:
            return {"notifications", "notification-open"};
        case IconId::NamePreview:
            return {"tag", "name-preview"};
        case IconId::MultiLink:
            return {"edit-copy-path", "multi-link"};
        case IconId::Telemetry:
            return {"office-chart-line", "telemetry"};
        case IconId::Add:
            return {"list-add", "add"};
        case IconId::Back:
            return {"go-previous", "back"};
        case IconId::Forward:
            return {"go-next", "forward"};
    }
    Q_UNREACHABLE();
    return {"", ""};
}

// One parsed renderer per drawing: icons of the same drawing share it.
QSvgRenderer& rendererFor(const QString& path)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    std::shared_ptr<QSvgRenderer>& renderer = renderers[path];
    if (!renderer)
        renderer = std::make_shared<QSvgRenderer>(path);
    return *renderer;
}

// Paints a black-on-transparent SVG in the palette's text colour. The palette is read at each
// paint so that switching between light and dark needs no new icons; what was drawn for a size
// and colour is kept in Qt's pixmap cache, for every icon of the same drawing: a list draws the
// same icon on every row, and makes an icon of its own for each (a chevron per box).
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
        const QColor colour = color_.value_or(iconColor(QGuiApplication::palette(), mode));
        const QString key = QStringLiteral("orvelle-icon:%1|%2x%3@%4:%5")
                                .arg(path_)
                                .arg(pixels.width())
                                .arg(pixels.height())
                                .arg(scale)
                                .arg(colour.rgba());
        QPixmap kept;
        if (QPixmapCache::find(key, &kept))
            return kept;

        QPixmap result(pixels);
        result.fill(Qt::transparent);
        if (pixels.isEmpty())
            return result;
        QPainter painter(&result);
        rendererFor(path_).render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        // Keeps the drawing's coverage and replaces its colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), colour);
        painter.end();
        result.setDevicePixelRatio(scale);
        QPixmapCache::insert(key, result);
        return result;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new TintedSvgEngine(path_, color_); }
    QString key() const override { return QStringLiteral("orvelle-tinted-svg"); }
    bool isNull() override { return !rendererFor(path_).isValid(); }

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
    // Without a desktop session Qt names only hicolor, the base every theme inherits, which
    // holds none of these names: walking its folders for them would only delay the window.
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        return fallbackIcon(id);
    // Asking the theme walks its folders; the answer holds until the theme or its folders change.
    static QHash<QString, QIcon> found;
    const QString key = theme + QLatin1Char('\n') + QIcon::themeSearchPaths().join(QLatin1Char(':')) +
                        QLatin1Char('\n') + themeIconName(id);
    if (const auto kept = found.constFind(key); kept != found.cend())
        return *kept;
    QIcon result = QIcon::fromTheme(themeIconName(id), fallbackIcon(id));
    found.insert(key, result);
    return result;
}

}  // namespace orvelle::ui
