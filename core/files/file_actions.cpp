#include "file_platform.h"

#include "core/diagnostics/logger.h"

#include <QCoreApplication>

namespace orvelle::file {

QCoro::Task<std::optional<QString>> pickApplication(std::shared_ptr<platform::FilePicker> picker, QString path,
                                                    QString folder, QString extension)
{
    // Its texts are in the language the caller installed for pickers.
    const platform::FilePickerRequest request{
        QCoreApplication::translate("Pickers", "Please select the application."), folder, {extension}};
    auto pick = picker->pickFile(request);
    const std::optional<QString> picked = co_await pick;
    if (!picked || picked->isEmpty()) {
        logError(QStringLiteral("failed to open path ") + path + QStringLiteral(" because of picker error"));
        co_return std::nullopt;
    }
    QString appPath = *picked;
    logInfo(QStringLiteral("selected appPath: ") + appPath);
    co_return appPath;
}

OpenerAnswer openerAnswer(const QString& program, const platform::ProcessResult& result, bool launched)
{
    if (launched)
        return OpenerAnswer{true, {}};
    QString why = result.crashed ? program + QStringLiteral(" crashed")
                                 : program + QStringLiteral(" exited with status %1").arg(result.exitCode);
    const QString detail = QString::fromUtf8(result.standardError).trimmed();
    if (!detail.isEmpty())
        why += QStringLiteral(": ") + detail;
    return OpenerAnswer{false, why};
}

QString asArgument(const QString& path)
{
    return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
}

QStringList executableExtensions()
{
    return {QStringLiteral(".apk"), QStringLiteral(".bin"), QStringLiteral(".cab"), QStringLiteral(".csh"),
            QStringLiteral(".ex_"), QStringLiteral(".ipa"), QStringLiteral(".ksh"), QStringLiteral(".sh"),
            QStringLiteral(".u3p"), QStringLiteral(".ws")};
}

QStringList macExecutableExtensions()
{
    return {QStringLiteral(".app"), QStringLiteral(".osx"), QStringLiteral(".workflow"), QStringLiteral(".dmg")};
}

}  // namespace orvelle::file
