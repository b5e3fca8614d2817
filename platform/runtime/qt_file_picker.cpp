#include "qt_file_picker.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace orvelle::platform {

namespace {

QCoro::Task<std::optional<QString>> runDialog(QFileDialog* dialog)
{
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    auto closed = qCoro(dialog, &QFileDialog::finished);
    const int outcome = co_await closed;
    if (!guard)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (outcome != QDialog::Accepted || chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

}  // namespace

QCoro::Task<std::optional<QString>> QtFilePicker::pickFile(FilePickerRequest request)
{
    auto* dialog = new QFileDialog(nullptr, request.title, request.startFolder);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!request.extensions.isEmpty()) {
        QStringList patterns;
        for (const QString& extension : request.extensions) patterns << QStringLiteral("*.") + extension;
        dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
    }
    auto run = runDialog(dialog);
    co_return co_await run;
}

QCoro::Task<std::optional<QString>> QtFilePicker::pickFolder(FolderPickerRequest request)
{
    auto* dialog = new QFileDialog(nullptr, request.title, request.startFolder);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    auto run = runDialog(dialog);
    co_return co_await run;
}

}  // namespace orvelle::platform
