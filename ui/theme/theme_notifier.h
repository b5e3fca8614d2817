#pragma once

#include <QColor>
#include <QObject>

namespace orvelle {

// The window's accent colour, fixed for the notifier's life; the shell builds its light and its
// dark theme from it.
class AppThemeNotifier : public QObject {
    Q_OBJECT

public:
    const QColor& accentColor() const { return accentColor_; }

signals:
    void changed();

private:
    // The toolkit's blue (#2196F3), not Qt's pure blue, which reads as a link on every surface.
    QColor accentColor_{0x21, 0x96, 0xF3};
};

}  // namespace orvelle
