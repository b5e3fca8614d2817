// Fuzz target for link decoding, the part of the product that reads text from strangers: a link
// arrives from any chat or web page.
//
// An input is a link text, or, when it begins with "payload:", the raw bytes of a payload that
// are wrapped into a well-formed link first, so that the path mapping behind the base64 layer is
// reached too. The decoder runs against a private Linux desktop in a temporary folder: a home,
// two cloud drives, mounted volumes, relinked paths and a history database.
//
// Beyond "no crash, no hang", every result must be one of:
//   ("", false, false)                         an unreadable link;
//   (the payload's path, false, marker)        nothing exists;
//   (an existing path, true, marker)           either a path the payload names literally, or a
//                                              mapped path inside the private desktop, never
//                                              anywhere else on the machine.
// No path in a result holds a NUL. A broken invariant aborts, which the fuzzer reports.

#include "core/app/core.h"
#include "core/diagnostics/logger.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_file_manager.h"
#include "fakes/fake_notification_service.h"
#include "fakes/fake_path_service.h"
#include "core/links/link.h"
#include "core/links/link_codec.h"
#include "platform/platform_profile.h"
#include "platform/runtime/platform_services.h"
#include "platform/runtime/service_registry.h"
#include "core/settings/settings.h"
#include "core/storage/history_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

using namespace orvelle;

const QByteArray kPayloadMode = QByteArrayLiteral("payload:");

[[noreturn]] void violated(const char* what, const QString& input, const QString& detail)
{
    std::fprintf(stderr, "link decoder invariant broken: %s\n  input: %s\n  detail: %s\n", what,
                 input.toUtf8().constData(), detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

void check(bool condition, const char* what, const QString& input, const QString& detail = {})
{
    if (!condition)
        violated(what, input, detail);
}

// A user's desktop in miniature. Built once: a fuzzer runs millions of inputs in one process.
class Desktop {
public:
    Desktop()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "orvelle_link_decoder_fuzz";
            static char* argv[] = {name, nullptr};
            app_ = std::make_unique<QCoreApplication>(argc, argv);
        }
        if (!dir_.isValid()) {
            std::fprintf(stderr, "cannot create a temporary folder\n");
            std::abort();
        }
        root_ = QFileInfo(dir_.path()).canonicalFilePath();

        auto& registry = platform::ServiceRegistry::instance();
        registry.clear();
        auto paths = std::make_shared<platform::testing::FakePathService>(root_);
        paths->setHomeFolderOfUser(QStringLiteral("user2"), folder("users/user2"));
        registry.set<platform::PathService>(paths);
        platform::registerDesktopRules(registry,
                                       platform::PlatformProfile{platform::OsFamily::linuxDesktop, 0, folder("sys")});
        registry.set<platform::Clipboard>(std::make_shared<platform::testing::FakeClipboard>());
        registry.set<platform::FileManager>(std::make_shared<platform::testing::FakeFileManager>());
        registry.set<platform::OpenWithChooser>(std::make_shared<platform::testing::FakeOpenWithChooser>());
        registry.set<platform::NotificationService>(std::make_shared<platform::testing::FakeNotificationService>());
        Core::Options options;
        options.settings.iniPath = root_ + QStringLiteral("/settings.ini");
        options.settings.systemLocaleName = [] { return QStringLiteral("en_US"); };
        session_.emplace(std::move(options));
        qputenv("USER", "user2");

        file("users/user2/Desktop/a.txt");
        file("users/user2/Documents/\u00dcbersicht.pdf");
        folder("drives/gdrive-first");
        file("drives/gdrive/My Drive/Team/plan.txt");
        file("drives/Dropbox/Shared/Team/notes.md");
        file("sys/mnt/a-volume/Data/x.txt");
        file("sys/mnt/share/Team/plan.txt");
        file("sys/media/user2/usb/Photos/p.jpg");
        file("relinked/team/plan.txt");
        file("relinked/shared-team/notes.md");
        folder("data");

        QCoro::waitFor(logger::initLogging());
        store_ = opened(HistoryStore::create());
        historyStore.point(store_.get());
        session_->cloudDrives.assume(CloudDrivePathMap{
            {QStringLiteral("gdrive"), {folder("drives/gdrive-first"), folder("drives/gdrive/My Drive")}},
            {QStringLiteral("Dropbox"), {folder("drives/Dropbox")}},
        });
        historyStore->saveRelinkedPath(RelinkedPath{0, QStringLiteral("/Team"), folder("relinked/team")});
        historyStore->saveRelinkedPath(
            RelinkedPath{0, QStringLiteral("/Shared/Team"), folder("relinked/shared-team")});
    }

    const QString& root() const { return root_; }

    // Whether an existing path lies inside the private desktop once links and dots are resolved.
    bool contains(const QString& path) const
    {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return canonical == root_ || canonical.startsWith(root_ + QLatin1Char('/'));
    }

private:
    QString folder(const QString& relative) const
    {
        const QString path = root_ + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        return path;
    }

    void file(const QString& relative) const
    {
        const QString path = root_ + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot create %s\n", path.toUtf8().constData());
            std::abort();
        }
        out.write("x");
    }

    static std::unique_ptr<HistoryStore> opened(QCoro::Task<std::unique_ptr<HistoryStore>> task)
    {
        // QCoro::waitFor never returns from a task that throws: turn that into a loud stop.
        auto wrapper =
            [](QCoro::Task<std::unique_ptr<HistoryStore>> inner) -> QCoro::Task<std::unique_ptr<HistoryStore>> {
            try {
                co_return co_await std::move(inner);
            } catch (...) {
                co_return std::unique_ptr<HistoryStore>();
            }
        };
        std::unique_ptr<HistoryStore> store = QCoro::waitFor(wrapper(std::move(task)));
        if (!store) {
            std::fprintf(stderr, "cannot open the history database\n");
            std::abort();
        }
        return store;
    }

    std::unique_ptr<QCoreApplication> app_;
    // Made once the desktop's folder is known, for its settings file.
    std::optional<Core> session_;
    std::unique_ptr<HistoryStore> store_;
    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/orvelle-link-fuzz-XXXXXX")};
    QString root_;
};

Desktop& desktop()
{
    // Never destroyed: the store, the log writer and the probe threads outlive any static
    // destructor. Only its folder is removed at the end.
    static Desktop* instance = [] {
        auto* made = new Desktop;
        std::atexit([] { QDir(desktop().root()).removeRecursively(); });
        return made;
    }();
    return *instance;
}

// The payload the decoder should see, read by the codec alone, with the open-in-parent marker
// cut off; nothing when the link is unreadable.
struct Expected {
    QString payload;
    bool inParent = false;
    bool climbs = false;  // the payload left after the cut holds a ".." segment, which the decoder refuses
};

std::optional<Expected> expectedPayload(const QString& link, const QString& input)
{
    QHash<QString, QString> query;
    try {
        query = link::parseQuery(link);
    } catch (const link::LinkFormatError&) {
        return std::nullopt;
    }
    if (!query.contains(QStringLiteral("p")))
        return std::nullopt;
    Expected expected;
    try {
        expected.payload = link::decodePayload(query.value(QStringLiteral("p")));
    } catch (const link::LinkFormatError&) {
        return std::nullopt;
    }
    check(!expected.payload.contains(QChar(0)), "decodePayload let a NUL through", input);
    // Whatever decodes must encode back to a link that decodes to the same text.
    check(link::decodePayload(link::encodePayload(expected.payload)) == expected.payload,
          "payload does not survive a round trip", input, expected.payload);
    const qsizetype marker = expected.payload.lastIndexOf(QLatin1String(link::kInParentMarker));
    if (marker >= 0) {
        expected.payload.truncate(marker);
        expected.inParent = true;
    }
    // Judged on the path that is left, the one that gets resolved: "a/..?inp=1" climbs.
    for (const QStringView segment : QStringView(expected.payload).split(QLatin1Char('/')))
        expected.climbs = expected.climbs || segment == QLatin1String("..");
    return expected;
}

void checkCodec(const QString& link)
{
    const bool custom = link.startsWith(QLatin1String(link::kCustomSchemePrefix) + QLatin1Char('/')) ||
                        link.startsWith(QLatin1String(link::kCustomSchemePrefix) + QLatin1Char('?'));
    const QString https = link::httpsForm(link);
    if (custom) {
        check(https.startsWith(link::httpsPrefix()), "httpsForm left the custom scheme", link, https);
        check(link::isOrvelleUri(https), "httpsForm made a link that is not one", link, https);
        // The query is untouched by the change of scheme.
        std::optional<QHash<QString, QString>> before, after;
        try {
            before = link::parseQuery(link);
        } catch (const link::LinkFormatError&) {
        }
        try {
            after = link::parseQuery(https);
        } catch (const link::LinkFormatError&) {
        }
        check(before == after, "httpsForm changed the query", link, https);
    }
    if (link::isOrvelleUri(link))
        check(link::isOrvelleUri(https), "httpsForm lost the link form", link, https);
}

void checkResult(const QString& link, const link::LocalFromRemoteResult& result)
{
    check(!result.localPath.contains(QChar(0)), "NUL in a result path", link, result.localPath);
    const link::LocalFromRemoteResult unreadable;
    const std::optional<Expected> expected = expectedPayload(link, link);
    if (result == unreadable) {
        // In this desktop USER is set and the store works, so a readable payload is refused only
        // for climbing out of its folder; anything else is an error the catch-all swallowed.
        // An empty payload is readable and gives the same answer.
        check(!expected || expected->climbs || (expected->payload.isEmpty() && !expected->inParent),
              "a readable link failed", link, expected ? expected->payload : QString());
        return;
    }
    check(expected.has_value(), "an unreadable link gave a result", link, link::toString(result));
    check(!expected->climbs, "a payload with \"..\" was resolved", link, link::toString(result));
    check(result.inParent == expected->inParent, "open-in-parent flag differs from the payload", link,
          link::toString(result));

    // The decoder reads USER too; it is set, so this cannot throw.
    const QString adjusted = link::getUsernameAdjustedPath(expected->payload);
    if (!result.found) {
        check(result.localPath == adjusted, "unresolved result is not the payload's path", link,
              link::toString(result) + QStringLiteral(" expected ") + adjusted);
        return;
    }

    check(QFileInfo::exists(result.localPath), "found path does not exist", link, link::toString(result));
    static const QRegularExpression drivePath(QStringLiteral("^[A-Z]:/"));
    const bool named = result.localPath == expected->payload || result.localPath == adjusted ||
                       (drivePath.match(adjusted).hasMatch() && result.localPath == adjusted.mid(2));
    check(named || desktop().contains(result.localPath),
          "found a path outside the desktop that the payload did not name", link, link::toString(result));
}

QString linkFromInput(const QByteArray& bytes)
{
    if (!bytes.startsWith(kPayloadMode))
        return QString::fromUtf8(bytes);
    const QByteArray payload = bytes.mid(kPayloadMode.size());
    // Both link forms, chosen by the payload's own length so that the choice is reproducible.
    const QString query =
        QStringLiteral("?p=") +
        link::encodeQueryComponent(QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding)));
    return (payload.size() % 3 == 2 ? QStringLiteral("orvelle://link/") : link::httpsPrefix()) + query;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    desktop();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString link = linkFromInput(bytes);

    checkCodec(link);
    auto task = link::createLocalPathFromRemoteUri(link);
    const link::LocalFromRemoteResult result = QCoro::waitFor(std::move(task));
    // For reading a corpus by eye: ORVELLE_FUZZ_VERBOSE=1 prints what each input resolved to.
    static const bool verbose = qEnvironmentVariableIsSet("ORVELLE_FUZZ_VERBOSE");
    if (verbose)
        std::fprintf(stderr, "%s -> %s\n", link.toUtf8().constData(), link::toString(result).toUtf8().constData());
    checkResult(link, result);
    return 0;
}
