#include "ui/screens/file_extensions_list.h"

#include "diagnostics/failure.h"
#include "diagnostics/logger.h"
#include "storage/history_store.h"
#include "ui/l10n/window_texts.h"
#include "ui/theme/icons.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/progress_ring.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvelle::ui {

namespace {

constexpr int kTextGap = 16;
constexpr int kItemGap = 8;
constexpr int kRingDiameter = 20;
constexpr int kDialogWidth = 360;

// An extension's button: its text and, after it, a chevron that says a menu drops down. Qt's
// own menu arrow would be drawn over the text's end on so small a button.
class ExtensionButton : public QToolButton {
public:
    explicit ExtensionButton(const QString& extension)
    {
        setText(extension);
        setIcon(ui::icon(IconId::Expand));
        setPopupMode(QToolButton::InstantPopup);
        setToolButtonStyle(Qt::ToolButtonTextOnly);
    }

    QSize sizeHint() const override
    {
        const int height = QToolButton::sizeHint().height();
        return {kButtonPadding + fontMetrics().horizontalAdvance(text()) + kChevronGap + kChevronSize +
                    kButtonPadding,
                height};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // The frame alone, in the style's states; text and chevron go where we put them.
        option.features &= ~QStyleOptionToolButton::HasMenu;
        option.text.clear();
        option.icon = QIcon();
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        const QRect inner = rect().adjusted(kButtonPadding, 0, -kButtonPadding, 0);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text());
        const QRect chevron(inner.right() - kChevronSize + 1, (height() - kChevronSize) / 2, kChevronSize,
                            kChevronSize);
        icon().paint(&painter, chevron, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }

private:
    static constexpr int kButtonPadding = 8;
    static constexpr int kChevronGap = 4;
    static constexpr int kChevronSize = 12;
};

// A store failure is not the user's to see, but it is reported like every other failure.
QCoro::Task<> runStoreOperation(std::function<void()> operation)
{
    operation();
    co_return;
}

}  // namespace

QString normalizedFileExtension(const QString& typed)
{
    QString extension = typed.startsWith(QLatin1Char('.')) ? typed : QLatin1Char('.') + typed;
    return extension.toLower();
}

void addFileExtension(HistoryStore& store, const QString& typed)
{
    OpenWithFileExtension entry;
    entry.id = 0;
    entry.fileExtension = normalizedFileExtension(typed);
    store.saveOpenWithFileExtension(entry);
}

void removeFileExtension(HistoryStore& store, const OpenWithFileExtension& entry)
{
    store.removeOpenWithFileExtension(entry.id);
}

AddFileExtensionDialog::AddFileExtensionDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Add file extension"));
    setMinimumWidth(kDialogWidth);
    auto* layout = new QVBoxLayout(this);
    input_ = new QLineEdit(this);
    input_->setPlaceholderText(tr("Write extension here e.g. exe"));
    layout->addWidget(input_);

    // Qt's standard buttons bring the platform's labels in the active language; the row puts
    // them in our order whatever the desktop's button order is.
    QDialogButtonBox standard;
    QPushButton* close = standard.addButton(QDialogButtonBox::Close);
    QPushButton* ok = standard.addButton(QDialogButtonBox::Ok);
    standard.removeButton(close);
    standard.removeButton(ok);
    close->setAutoDefault(false);
    ok->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close);
    row->addWidget(ok);
    layout->addLayout(row);
    close_ = close;
    ok_ = ok;
    // Enter in the box presses the default button, OK.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString AddFileExtensionDialog::input() const
{
    return input_->text();
}

FileExtensionsListWidget::FileExtensionsListWidget(HistoryStore& store, QWidget* parent)
    : QWidget(parent), store_(store)
{
    setObjectName(QStringLiteral("fileExtensionsList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ring_ = new ProgressRing(kRingDiameter, this);
    layout->addWidget(ring_, 0, Qt::AlignLeft);

    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kTextGap);
    auto* explanation = new QLabel(tr("List of file extensions that are excluded from automatic opening for "
                                      "improved security.\nYou can adjust this list by adding or deleting file "
                                      "extensions."),
                                   content_);
    applyTextStyle(explanation, TextStyle::caption);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    auto* block = new QWidget(content_);
    block_ = new FlowLayout(kItemGap, kItemGap, block);
    add_ = new QToolButton(block);
    add_->setIcon(icon(IconId::Add));
    add_->setAutoRaise(true);
    add_->setAccessibleName(tr("Add file extension"));
    add_->setToolTip(tr("Add file extension"));
    block_->addWidget(add_);
    column->addWidget(block);
    content_->hide();
    layout->addWidget(content_);
    connect(add_, &QToolButton::clicked, this, &FileExtensionsListWidget::openAddDialog);

    // Seeds the defaults on first use, so that the first list shown is not an empty one.
    failure::start("getOpenWithFileExtensions", runStoreOperation([&store] { store.getOpenWithFileExtensions(); }),
                   failure::Report::withoutWaiting);
    auto listener = [this](const QList<OpenWithFileExtension>& extensions) { deliver(extensions); };
    try {
        store_.getOpenWithFileExtensionsStreamed(this, listener);
    } catch (...) {
        // The ring stays until a later change brings a list that can be read.
        failure::start(failure::Operation::stream(QStringLiteral("getOpenWithFileExtensionsStreamed")),
                       runStoreOperation([error = std::current_exception()] { std::rethrow_exception(error); }),
                       failure::Report::withoutWaiting);
        connect(&store_, &HistoryStore::openWithFileExtensionsChanged, this, listener);
    }
}

QList<QToolButton*> FileExtensionsListWidget::extensionButtons() const
{
    QList<QToolButton*> buttons;
    for (qint64 id : order_) buttons.append(shown_.value(id).button);
    return buttons;
}

bool FileExtensionsListWidget::showsProgress() const
{
    return !delivered_;
}

AddFileExtensionDialog* FileExtensionsListWidget::openAddDialog()
{
    auto* dialog = new AddFileExtensionDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        failure::start("addFileExtension",
                       runStoreOperation([&store = store_, typed = dialog->input()] { addFileExtension(store, typed); }),
                       failure::Report::withoutWaiting);
    });
    dialog->open();
    return dialog;
}

void FileExtensionsListWidget::deliver(const QList<OpenWithFileExtension>& extensions)
{
    if (!delivered_) {
        delivered_ = true;
        ring_->hide();
        content_->show();
        logInfo(QStringLiteral("The settings list %1 file extensions that are never opened directly")
                    .arg(extensions.size()));
    }
    const auto discard = [this](QToolButton* button) {
        block_->removeWidget(button);
        button->hide();
        button->deleteLater();
    };
    // Buttons of entries that stay are kept, with their focus and an open menu.
    QHash<qint64, Shown> kept;
    QList<qint64> order;
    for (const OpenWithFileExtension& entry : extensions) {
        const QString text = entry.fileExtension.value_or(QString());
        Shown shown = shown_.take(entry.id);
        if (shown.button && shown.extension != text) {
            discard(shown.button);
            shown = {};
        }
        if (!shown.button)
            shown = {text, makeButton(entry)};
        kept.insert(entry.id, shown);
        order.append(entry.id);
    }
    for (const Shown& gone : std::as_const(shown_)) discard(gone.button);
    shown_ = kept;
    order_ = order;
    for (int index = 0; index < order_.size(); ++index) {
        QToolButton* button = shown_.value(order_[index]).button;
        block_->insertWidget(index, button);
        button->show();
    }
    // The add button stays last.
    block_->insertWidget(static_cast<int>(order_.size()), add_);
    emit buttonsShown();
}

QToolButton* FileExtensionsListWidget::makeButton(const OpenWithFileExtension& entry)
{
    auto* button = new ExtensionButton(entry.fileExtension.value_or(QString()));
    auto* menu = new QMenu(button);
    QAction* remove = menu->addAction(icon(IconId::Delete), l10n::standardLabel("Delete", "QLineEdit"));
    connect(remove, &QAction::triggered, this, [this, entry] {
        failure::start("removeFileExtension",
                       runStoreOperation([&store = store_, entry] { removeFileExtension(store, entry); }),
                       failure::Report::withoutWaiting);
    });
    button->setMenu(menu);
    return button;
}

}  // namespace orvelle::ui
