#include "file_channel.h"

namespace orvelle::host {

namespace {

QCoro::Task<> pushFiles(platform::MethodChannel* channel, QStringList files)
{
    // g++ 12 cannot keep an initializer list alive across co_await: build the argument first.
    QVariantMap arguments;
    arguments.insert(QStringLiteral("urls"), files);
    try {
        co_await channel->invokeMethod(QStringLiteral("setCurrentFiles"), arguments);
    } catch (const std::exception&) {
        // The core does not listen yet: it reads the list through "getCurrentFiles".
    }
}

}  // namespace

FileChannel::FileChannel(platform::BinaryMessenger& messenger)
    : channel_(std::make_unique<platform::MethodChannel>(QStringLiteral("orvelle/files"), messenger,
                                                         platform::BinaryMessenger::Side::host))
{
    channel_->setMethodCallHandler([this](platform::MethodCall call) -> QCoro::Task<platform::MethodChannel::Result> {
        if (call.method == QLatin1String("getCurrentFiles"))
            co_return currentFiles_ ? QVariant(*currentFiles_) : QVariant();
        co_return platform::NotImplemented{};
    });
}

void FileChannel::openFiles(const QStringList& files)
{
    // Nothing handed over is no hand-over: the last list stays what "getCurrentFiles" answers.
    if (files.isEmpty())
        return;
    currentFiles_ = files;
    // The host does not wait for the core's answer.
    pushFiles(channel_.get(), files);
}

}  // namespace orvelle::host
