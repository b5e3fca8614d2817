#include "ui/screens/file_extensions_list.h"

#include "core/diagnostics/failure.h"
#include "core/diagnostics/logger.h"
#include "core/storage/history_models.h"
#include "core/storage/history_store.h"
#include "ui/l10n/window_texts.h"
#include "ui/theme/icons.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/progress_ring.h"

#include <QAbstractItemModel>
#include <QAction>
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

#include <utility>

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
    model_ = new OpenWithFileExtensionsModel(store_, this);
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { insertButtons(first, last); });
    connect(model_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { removeButtons(first, last); });
    connect(model_, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                moveButtons(first, last, destination);
            });
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                remakeButtons(topLeft.row(), bottomRight.row());
            });
    connect(model_, &QAbstractItemModel::modelReset, this, &FileExtensionsListWidget::remakeAllButtons);
    // Once a list could be read the ring goes for good; a later failure keeps the last list.
    connect(model_, &HistoryListModel::statusChanged, this, &FileExtensionsListWidget::showStatus);
    remakeAllButtons();
    showStatus();
}

QList<QToolButton*> FileExtensionsListWidget::extensionButtons() const
{
    return buttons_;
}

bool FileExtensionsListWidget::showsProgress() const
{
    return !model_->hasList();
}

void FileExtensionsListWidget::showStatus()
{
    if (!model_->hasList() || !content_->isHidden())
        return;
    ring_->hide();
    content_->show();
    logInfo(
        QStringLiteral("The settings list %1 file extensions that are never opened directly").arg(model_->rowCount()));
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

// ---------------------------------------------------------------------------------------------
// The buttons, row by row. The add button stays after them.

void FileExtensionsListWidget::placeButton(int row)
{
    const OpenWithFileExtension entry{
        model_->idAt(row), model_->index(row).data(OpenWithFileExtensionsModel::FileExtensionRole).toString()};
    auto* button = new ExtensionButton(entry.fileExtension.value_or(QString()));
    auto* menu = new QMenu(button);
    QAction* remove = menu->addAction(icon(IconId::Delete), l10n::standardLabel("Delete", "QLineEdit"));
    connect(remove, &QAction::triggered, this, [this, entry] {
        failure::start("removeFileExtension",
                       runStoreOperation([&store = store_, entry] { removeFileExtension(store, entry); }),
                       failure::Report::withoutWaiting);
    });
    button->setMenu(menu);
    buttons_.insert(row, button);
    block_->insertWidget(row, button);
    button->show();
}

void FileExtensionsListWidget::dropButton(QToolButton* button)
{
    block_->removeWidget(button);
    button->hide();
    // Not now: the button's own menu may be what led here.
    button->deleteLater();
}

void FileExtensionsListWidget::insertButtons(int first, int last)
{
    for (int row = first; row <= last; ++row) placeButton(row);
    emit buttonsShown();
}

void FileExtensionsListWidget::removeButtons(int first, int last)
{
    for (int row = last; row >= first; --row) dropButton(buttons_.takeAt(row));
    emit buttonsShown();
}

void FileExtensionsListWidget::moveButtons(int first, int last, int destination)
{
    // Rows before `destination` as numbered before the move.
    const int count = last - first + 1;
    const int to = destination > last ? destination - count : destination;
    const QList<QToolButton*> moved = buttons_.mid(first, count);
    buttons_.remove(first, count);
    for (int i = 0; i < count; ++i) buttons_.insert(to + i, moved.at(i));
    for (int row = 0; row < buttons_.size(); ++row) block_->insertWidget(row, buttons_.at(row));
    emit buttonsShown();
}

void FileExtensionsListWidget::remakeButtons(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        dropButton(buttons_.takeAt(row));
        placeButton(row);
    }
    emit buttonsShown();
}

void FileExtensionsListWidget::remakeAllButtons()
{
    for (QToolButton* button : std::exchange(buttons_, {})) dropButton(button);
    for (int row = 0; row < model_->rowCount(); ++row) placeButton(row);
    emit buttonsShown();
}

}  // namespace orvelle::ui
