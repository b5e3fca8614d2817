#include "ui/screens/placeholder_screen.h"

#include "ui/theme/text_styles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvelle::ui {

PlaceholderScreen::PlaceholderScreen(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 24);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("pageTitle"));
    applyTextStyle(heading, TextStyle::pageTitle);
    layout->addWidget(heading);
    layout->addStretch(1);
}

}  // namespace orvelle::ui
