#include "ui/screens/settings_screen.h"

#include "core/settings/notifiers.h"
#include "core/settings/settings.h"
#include "ui/screens/file_extensions_list.h"
#include "ui/shell/navigation.h"
#include "ui/theme/text_styles.h"
#include "ui/theme/theme.h"
#include "ui/widgets/fading_scroll_view.h"
#include "ui/widgets/switch_button.h"

#include <QComboBox>
#include <QToolButton>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvelle::ui {

namespace {

constexpr int kPageMargin = 24;
constexpr int kTitleGap = 16;
constexpr int kCardGap = 8;
constexpr int kCardPadding = 16;
constexpr int kIconGap = 16;
constexpr int kIconSize = 24;
constexpr int kPartGap = 16;
constexpr int kRadius = 8;

// Painted at paint time, so the icon takes the palette's colours when the theme switches.
class CardIcon : public QWidget {
public:
    CardIcon(IconId id, QWidget* parent) : QWidget(parent), icon_(icon(id))
    {
        setFixedSize(kIconSize, kIconSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        icon_.paint(&painter, rect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }

private:
    QIcon icon_;
};

// The surface of a settings card, the same as a list entry's.
class Card : public QFrame {
public:
    explicit Card(QWidget* parent) : QFrame(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
        layout->setSpacing(kPartGap);
    }

protected:
    void paintEvent(QPaintEvent*) override { paintPanel(*this, kRadius, QPalette::Base, QPalette::Midlight); }
};

QLabel* wrappedText(const QString& text, TextStyle style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    applyTextStyle(label, style);
    label->setWordWrap(true);
    return label;
}

// An icon, the title over its description taking the free width, and the control at the end.
QHBoxLayout* cardRow(IconId id, const QString& title, const QString& description, QWidget* control,
                     QWidget* card)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(kIconGap);
    row->addWidget(new CardIcon(id, card), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The title labels the control: a screen reader names it by the title, not by its value.
    QLabel* label = wrappedText(title, TextStyle::body, card);
    label->setBuddy(control);
    texts->addWidget(label);
    texts->addWidget(wrappedText(description, TextStyle::caption, card));
    row->addLayout(texts, 1);
    row->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

// The notifier's property for a settings key: the property is named after the key.
QMetaProperty settingProperty(const char* key)
{
    const QMetaObject& meta = SettingsStateNotifier::staticMetaObject;
    const QMetaProperty property = meta.property(meta.indexOfProperty(key));
    Q_ASSERT_X(property.isValid() && property.hasNotifySignal(), "settingProperty", key);
    return property;
}

}  // namespace

QString SettingsScreen::fileOpenTypeText(FileOpenType value, platform::OsFamily desktop)
{
    switch (value) {
        case FileOpenType::openInApp:
            return tr("Application");
        case FileOpenType::openInExplorer:
            return desktop == platform::OsFamily::macOS ? tr("Finder") : tr("File manager");
        case FileOpenType::openWithDialog:
            return tr("\"Open with\" dialog");
    }
    return {};
}

SettingsScreen::SettingsScreen(SettingsStateNotifier& notifier, HistoryStore& store, QWidget* parent)
    : QWidget(parent), notifier_(notifier), store_(store)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, 0);
    layout->setSpacing(kTitleGap);
    auto* title = new QLabel(screenTitle(kSettingsIndex), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    applyTextStyle(title, TextStyle::pageTitle);
    layout->addWidget(title);

    cards_ = new QWidget;
    auto* column = new QVBoxLayout(cards_);
    // The room below the last card lets it scroll clear of the fading edge; the room on the
    // right keeps the cards off the scroll bar.
    column->setContentsMargins(0, 0, kCardGap, kPageMargin);
    column->setSpacing(kCardGap);
    layout->addWidget(
        new FadingSingleChildScrollView(pageScrollArea(cards_, screenTitle(kSettingsIndex)), Qt::Vertical, this), 1);

    column->addWidget(makeFirstCard());
    addSwitchCard(settings::kShowNotificationOnCreate, IconId::NotificationCreate, tr("Create notification"),
                  tr("Show notification when a link was created successfully."));
    addSwitchCard(settings::kShowNotificationOnOpen, IconId::NotificationOpen, tr("Open notification"),
                  tr("Show notification when a link was opened successfully."));
    addSwitchCard(settings::kAddNameToLink, IconId::NamePreview, tr("Show name preview in link"),
                  tr("Add a file or folder name to the link, e.g. f=example.txt."));
    addSwitchCard(settings::kCopyLocalPathOnMultiLink, IconId::MultiLink, tr("Copy local path on multi linking"),
                  tr("Copy local path and link to the clipboard when creating multiple links."));
    addSwitchCard(settings::kAnonymTelemetry, IconId::Telemetry, tr("Send anonymous telemetry data"),
                  tr("Send anonymous telemetry data such as errors to improve the application."));
    column->addStretch(1);

    connect(&notifier_, &SettingsStateNotifier::openFilesWithChanged, this, &SettingsScreen::showOpenFilesWith);
    showOpenFilesWith(notifier_.openFilesWith());
}

QWidget* SettingsScreen::makeFirstCard()
{
    auto* card = new Card(cards_);
    firstCard_ = card;
    openFilesWith_ = new QComboBox(card);
    const platform::OsFamily desktop = platform::PlatformProfile::inUse().os;
    for (const FileOpenType value :
         {FileOpenType::openInApp, FileOpenType::openInExplorer, FileOpenType::openWithDialog})
        openFilesWith_->addItem(fileOpenTypeText(value, desktop), QVariant::fromValue(static_cast<int>(value)));
    const QString title = tr("Open files with");
    openFilesWith_->setAccessibleName(title);
    // Only the user's choice counts; the box's own updates from the notifier do not come back.
    connect(openFilesWith_, &QComboBox::activated, this, [this](int index) {
        notifier_.updateOpenFilesWith(static_cast<FileOpenType>(openFilesWith_->itemData(index).toInt()));
    });
    static_cast<QVBoxLayout*>(card->layout())
        ->addLayout(cardRow(IconId::Open, title, tr("Define how linked files will always be opened on the system."),
                            openFilesWith_, card));
    return card;
}

void SettingsScreen::addSwitchCard(const char* key, IconId id, const QString& title, const QString& description)
{
    auto* card = new Card(cards_);
    auto* button = new SwitchButton(card);
    button->setAccessibleName(title);
    bindSwitch(button, key);
    static_cast<QVBoxLayout*>(card->layout())->addLayout(cardRow(id, title, description, button, card));
    cards_->layout()->addWidget(card);
}

void SettingsScreen::bindSwitch(SwitchButton* button, const char* key)
{
    const QMetaProperty property = settingProperty(key);
    button->setObjectName(QString::fromLatin1(key));
    button->setChecked(property.read(&notifier_).toBool());
    // A switch set to what the setting already holds writes nothing, so the two directions do not
    // chase each other.
    connect(button, &SwitchButton::toggled, button, [this, property](bool on) { property.write(&notifier_, on); });
    static const QMetaMethod setChecked =
        QAbstractButton::staticMetaObject.method(QAbstractButton::staticMetaObject.indexOfSlot("setChecked(bool)"));
    connect(&notifier_, property.notifySignal(), button, setChecked);
}

SwitchButton* SettingsScreen::switchFor(const char* key) const
{
    return findChild<SwitchButton*>(QString::fromLatin1(key));
}

void SettingsScreen::showOpenFilesWith(FileOpenType value)
{
    const int index = openFilesWith_->findData(static_cast<int>(value));
    if (openFilesWith_->currentIndex() != index) {
        const QSignalBlocker quiet(openFilesWith_);
        openFilesWith_->setCurrentIndex(index);
    }
    showOpenInAppPart(value == FileOpenType::openInApp);
}

void SettingsScreen::showOpenInAppPart(bool shown)
{
    if (!shown) {
        // Gone, not hidden: the list ends its subscription to the store with it.
        delete openInAppPart_;
        openInAppPart_ = nullptr;
        extensionList_ = nullptr;
        protection_ = nullptr;
        return;
    }
    if (openInAppPart_)
        return;
    openInAppPart_ = new QWidget(firstCard_);
    auto* part = new QVBoxLayout(openInAppPart_);
    part->setContentsMargins(0, 0, 0, 0);
    part->setSpacing(kPartGap);
    extensionList_ = new FileExtensionsListWidget(store_, openInAppPart_);
    part->addWidget(extensionList_);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addSpacing(kIconGap);
    const QString warning = tr("Disable download directory protection. This is a security risk for execution of "
                               "malicious files.");
    QLabel* label = wrappedText(warning, TextStyle::caption, openInAppPart_);
    row->addWidget(label, 1);
    row->addSpacing(kIconGap);
    protection_ = new SwitchButton(openInAppPart_);
    label->setBuddy(protection_);
    protection_->setAccessibleName(warning);
    // On means the protection is off: files in a download folder may then be opened directly.
    bindSwitch(protection_, settings::kAllowFileOpenInDownloadDirectory);
    row->addWidget(protection_, 0, Qt::AlignVCenter);
    part->addLayout(row);
    firstCard_->layout()->addWidget(openInAppPart_);
    connect(extensionList_, &FileExtensionsListWidget::buttonsShown, this, &SettingsScreen::orderOpenInAppFocus);
    orderOpenInAppFocus();
}

void SettingsScreen::orderOpenInAppFocus()
{
    // The part and its buttons are made after the cards below them, and so would come after
    // those in the Tab order; the keys follow what the eye reads: the open mode, the list, the
    // protection switch, then the cards below.
    QList<QWidget*> order;
    for (QToolButton* button : extensionList_->extensionButtons()) order << button;
    order << extensionList_->addButton() << protection_;
    QWidget* previous = openFilesWith_;
    for (QWidget* next : order) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

}  // namespace orvelle::ui
