#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace orvelle::testing {

// A real X server of the test's own, with no clipboard manager, so no other test's copies land
// on its clipboard in between.
class PrivateXServer {
public:
    ~PrivateXServer()
    {
        server_.terminate();
        server_.waitForFinished(5000);
    }

    bool start()
    {
        // The server writes its display number to the given descriptor once it accepts clients.
        server_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"});
        QByteArray line;
        while (!line.contains('\n') && server_.waitForReadyRead(20000)) line += server_.readAllStandardOutput();
        display_ = QStringLiteral(":") + QString::fromLatin1(line.trimmed());
        return line.contains('\n');
    }

    const QString& display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

}  // namespace orvelle::testing
