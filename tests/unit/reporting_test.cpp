#include "core/diagnostics/reporting.h"
#include "loopback_receiver.h"
#include "core/models/app_state.h"
#include "platform/runtime/sleep.h"
#include "fakes/fake_device_info.h"
#include "core/diagnostics/failure.h"
#include "core/diagnostics/logger.h"
#include "file_modes.h"
#include "core/settings/notifiers.h"
#include "test_environment.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvelle {
namespace {

using reporting::Delivery;
using testing::LoopbackReceiver;
using testing::ParsedEnvelope;

const QString kMachineId = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
// What systemd derives from that machine id for Orvelle's application id
// 5ed62507ad6544329512b1fafaaf469b: "systemd-id128 machine-id --app-specific=5ed62507ad6544329512b1fafaaf469b"
// run with /etc/machine-id holding kMachineId.
const QString kDeviceId = QStringLiteral("edf5e30bd63c4b48a496ac75a75888a2");

class ReportingTest : public testing::TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        appState().channel = QStringLiteral("RELEASE");
        appState().anonymTelemetry = false;
        device_ = std::make_shared<platform::testing::FakeDeviceInfo>(kMachineId);
        platform::ServiceRegistry::instance().set<platform::DeviceInfo>(device_);
        ASSERT_TRUE(receiver_.listen());
    }

    // The session's reporting hands what it is given to reported.
    Core::Options sessionOptions() const override
    {
        Core::Options options;
        options.reporting.observeCaptures = [this](const reporting::ExceptionRecord& record) {
            reported << record.value;
        };
        return options;
    }

    Reporting& reporting() { return session->reporting(); }

    // Reporting as the next process start has it, with the application state of this one.
    void restartReporting()
    {
        const AppState state = session->state;
        restartSession(sessionOptions());
        session->state = state;
    }

    // Starts reporting as the process entry does, against the given endpoint; appRunner
    // returns at once, so the client is simply left running.
    void start(const QString& dsn)
    {
        reporting::ClientOptions options = Reporting::clientOptions();
        options.dsn = dsn;
        options.requestTimeout = std::chrono::seconds(3);
        bool ran = false;
        QCoro::waitFor(reporting().init(
            [&ran]() -> QCoro::Task<> {
                ran = true;
                co_return;
            },
            options));
        ASSERT_TRUE(ran);
    }

    void start() { start(receiver_.dsn()); }

    QString outboxFolder() const { return supportFolder() + QStringLiteral("/outbox"); }
    QStringList outboxFiles() const { return QDir(outboxFolder()).entryList(QDir::Files, QDir::Name); }

    QString capture(const QString& text)
    {
        return QCoro::waitFor(
            reporting().captureException(std::make_exception_ptr(std::runtime_error(text.toStdString()))));
    }

    // Waits until the event is no longer on its way.
    Delivery settled(const QString& eventId)
    {
        return QCoro::waitFor(reporting().client()->waitForDelivery(eventId, std::chrono::seconds(10)));
    }

    static QString messageOf(const ParsedEnvelope& envelope)
    {
        return envelope.event()[QStringLiteral("message")][QStringLiteral("formatted")].toString();
    }

    static QJsonValue userOf(const ParsedEnvelope& envelope) { return envelope.event().value(QStringLiteral("user")); }

    // What a report says: the message, or the text of its error.
    static QString textOf(const ParsedEnvelope& envelope)
    {
        const QJsonObject event = envelope.event();
        if (event.contains(QStringLiteral("message")))
            return messageOf(envelope);
        return event[QStringLiteral("exception")][QStringLiteral("values")][0][QStringLiteral("value")].toString();
    }

    // An endpoint on a port nobody listens on.
    static QString unreachableDsn()
    {
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        return QStringLiteral("http://publickey0123@127.0.0.1:%1/42").arg(probe.serverPort());
    }

    std::shared_ptr<platform::testing::FakeDeviceInfo> device_;
    LoopbackReceiver receiver_;
    // The text of every error handed to the session's reporting.
    mutable QStringList reported;
};

TEST_F(ReportingTest, withoutConsentAnErrorIsDroppedAndTheNextOneAfterSwitchingOnIsSent)
{
    start();
    const QString dropped = capture(QStringLiteral("first failure"));
    EXPECT_EQ(reporting().client()->delivery(dropped), Delivery::dropped);
    EXPECT_TRUE(outboxFiles().isEmpty());

    // The switch on the settings screen takes effect for the very next event.
    appState().anonymTelemetry = true;
    const QString sent = capture(QStringLiteral("second failure"));
    EXPECT_EQ(settled(sent), Delivery::sent);
    ASSERT_EQ(receiver_.requests().size(), 1);

    const auto& request = receiver_.requests().front();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QByteArray("/api/42/envelope/"));
    EXPECT_EQ(request.headers.value("content-type"), QByteArray("application/x-sentry-envelope"));
    EXPECT_TRUE(request.headers.value("x-sentry-auth").contains("sentry_key=publickey0123"));
    EXPECT_TRUE(request.headers.value("x-sentry-auth").contains("sentry_version=7"));
    // The key travels in the request header only, never inside the report.
    EXPECT_FALSE(request.body.contains("publickey0123"));

    const ParsedEnvelope envelope = receiver_.envelopes().front();
    const QJsonObject event = envelope.event();
    EXPECT_EQ(event.value(QStringLiteral("event_id")).toString(), sent);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(sent).hasMatch());
    EXPECT_EQ(event.value(QStringLiteral("release")).toString(), QStringLiteral("Orvelle@1.0.6"));
    EXPECT_EQ(event.value(QStringLiteral("environment")).toString(), QStringLiteral("production"));
    EXPECT_EQ(event[QStringLiteral("contexts")][QStringLiteral("os")][QStringLiteral("version")].toString(),
              QStringLiteral("12"));
    EXPECT_EQ(userOf(envelope).toObject(), (QJsonObject{{QStringLiteral("id"), kDeviceId}}));
    const QJsonObject exception = event[QStringLiteral("exception")][QStringLiteral("values")][0].toObject();
    EXPECT_EQ(exception.value(QStringLiteral("type")).toString(), QStringLiteral("std::runtime_error"));
    EXPECT_EQ(exception.value(QStringLiteral("value")).toString(), QStringLiteral("second failure"));
    EXPECT_TRUE(outboxFiles().isEmpty());
}

TEST_F(ReportingTest, theFailureConventionLogsThenReportsWithItsTrace)
{
    QCoro::waitFor(logger::initLogging());
    appState().anonymTelemetry = true;
    start();

    std::exception_ptr error;
    try {
        throw std::runtime_error("database locked");
    } catch (...) {
        error = std::current_exception();
    }
    QCoro::waitFor(failure::handle(QStringLiteral("init"), error));
    ASSERT_TRUE(logger::flush(std::chrono::seconds(5)));
    const QString log = QString::fromUtf8(readFile(logger::getLogFilePath()));
    EXPECT_TRUE(log.contains(QStringLiteral("[E] Error during init with database locked\nstackTrace: #0 ")));

    // Waiting means the report is through by the time the catcher goes on.
    ASSERT_EQ(receiver_.requests().size(), 1);
    const QJsonObject exception =
        receiver_.envelopes().front().event()[QStringLiteral("exception")][QStringLiteral("values")][0].toObject();
    EXPECT_EQ(exception.value(QStringLiteral("value")).toString(), QStringLiteral("database locked"));
    EXPECT_FALSE(exception[QStringLiteral("stacktrace")][QStringLiteral("frames")].toArray().isEmpty());
}

TEST_F(ReportingTest, aStreamErrorIsReportedWithoutHoldingUpItsCatcher)
{
    appState().anonymTelemetry = true;
    start();
    QCoro::waitFor(failure::handle(QStringLiteral("uriLinkStream"),
                                   std::make_exception_ptr(std::runtime_error("bad link")), StackTrace::capture(),
                                   failure::Report::withoutWaiting));
    // The catcher went on before the report left; it still arrives.
    EXPECT_TRUE(receiver_.requests().isEmpty());
    ASSERT_TRUE(receiver_.waitForRequests(1));
    const QJsonObject event = receiver_.envelopes().front().event();
    EXPECT_EQ(event[QStringLiteral("exception")][QStringLiteral("values")][0][QStringLiteral("value")].toString(),
              QStringLiteral("bad link"));
    EXPECT_EQ(settled(event.value(QStringLiteral("event_id")).toString()), Delivery::sent);
}

TEST_F(ReportingTest, theGuardAnswersTheValueOrNothingAndReportsAsAsked)
{
    QCoro::waitFor(logger::initLogging());
    appState().anonymTelemetry = true;
    start();
    const auto work = [](bool fails) -> QCoro::Task<int> {
        if (fails)
            throw std::runtime_error("disk full");
        co_return 7;
    };
    struct Case {
        const char* operation;
        bool fails;
        failure::Report report;
        std::optional<int> answer;
        bool reported;
        bool answersAtOnce;  // before the report is through
    };
    const Case cases[] = {
        {"gettingThrough", false, failure::Report::andWait, 7, false, true},
        {"waiting", true, failure::Report::andWait, std::nullopt, true, false},
        {"notWaiting", true, failure::Report::withoutWaiting, std::nullopt, true, true},
        {"beforeReporting", true, failure::Report::none, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        reported.clear();
        QCoro::Task<std::optional<int>> guarded = failure::guarded(c.operation, work(c.fails), c.report);
        EXPECT_EQ(guarded.isReady(), c.answersAtOnce);
        EXPECT_EQ(QCoro::waitFor(std::move(guarded)), c.answer);
        EXPECT_EQ(reported, c.reported ? QStringList{"disk full"} : QStringList{});
        // A report the guard did not wait for is through before the next case.
        EXPECT_TRUE(reporting().flush(std::chrono::seconds(10)));
        ASSERT_TRUE(logger::flush(std::chrono::seconds(5)));
        const QString log = QString::fromUtf8(readFile(logger::getLogFilePath()));
        EXPECT_EQ(log.contains(QStringLiteral("[E] Error during %1 with disk full\nstackTrace: #0 ").arg(c.operation)),
                  c.fails);
    }
    EXPECT_FALSE(QString::fromUtf8(readFile(logger::getLogFilePath())).contains("gettingThrough"));
}

TEST_F(ReportingTest, startedWorkThatFailsIsLoggedAndReportedBeforeItsLastStep)
{
    QCoro::waitFor(logger::initLogging());
    const auto work = [](bool fails) -> QCoro::Task<> {
        if (fails)
            throw std::runtime_error("disk full");
        co_return;
    };
    struct Case {
        failure::Operation operation;
        bool fails;
        const char* line;
    };
    const Case cases[] = {
        {"watchdog", true, "[E] Error during watchdog with disk full\nstackTrace: #0 "},
        {failure::Operation::stream("uriLinkStream"), true,
         "[E] Error in uriLinkStream with disk full\nstackTrace: #0 "},
        {"update", false, "update"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reported.clear();
        std::optional<qsizetype> reportedBeforeLastStep;
        failure::start(c.operation, work(c.fails), failure::Report::andWait,
                       [&] { reportedBeforeLastStep = reported.size(); });
        EXPECT_EQ(reportedBeforeLastStep, c.fails ? std::optional<qsizetype>(1) : std::nullopt);
        EXPECT_EQ(reported.size(), c.fails ? 1 : 0);
        ASSERT_TRUE(logger::flush(std::chrono::seconds(5)));
        EXPECT_EQ(QString::fromUtf8(readFile(logger::getLogFilePath())).contains(c.line), c.fails);
    }
}

TEST_F(ReportingTest, anIssueReportCarriesItsTextTheDeviceIdAndTheNewestLog)
{
    writeFile(supportFolder() + QStringLiteral("/log/log_2.log"), "older\n");
    writeFile(supportFolder() + QStringLiteral("/log/log_10.log"), "2024-03-07 09:05:01.042 [I] newest\n");
    start();

    const auto outcome =
        QCoro::waitFor(reporting().reportIssue(QStringLiteral("ann@example.com"), QStringLiteral("text")));
    EXPECT_EQ(outcome, IssueReportOutcome::delivered);
    ASSERT_EQ(receiver_.requests().size(), 1);
    const ParsedEnvelope envelope = receiver_.envelopes().front();
    EXPECT_EQ(messageOf(envelope), QStringLiteral("Issue Report from: ann@example.com\n\nmessage:\ntext"));
    EXPECT_EQ(userOf(envelope)[QStringLiteral("id")].toString(), kDeviceId);
    const auto* attachment = envelope.item(QStringLiteral("attachment"));
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->header.value(QStringLiteral("filename")).toString(), QStringLiteral("log_10.log"));
    EXPECT_EQ(attachment->payload, QByteArray("2024-03-07 09:05:01.042 [I] newest\n"));
}

TEST_F(ReportingTest, anIssueReportsLogHoldsTheLinesLoggedRightBeforeIt)
{
    // The log file is first a pipe, where the writer sticks in a line longer than the pipe
    // holds until somebody reads it: whatever is logged behind that line is certainly not on
    // disk when the report is made, however the threads are scheduled.
    const QString logFile = supportFolder() + QStringLiteral("/log/log_0.log");
    ASSERT_TRUE(QDir().mkpath(supportFolder() + QStringLiteral("/log")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(logFile).constData(), 0600), 0);
    QCoro::waitFor(logger::initLogging());
    start();

    const int reader = ::open(QFile::encodeName(logFile).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    logInfo(QString(1 << 20, QLatin1Char('x')));
    pollfd writing{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&writing, 1, 10'000), 1);
    // The writer is inside the long line; the lines after it go to a plain file.
    ASSERT_TRUE(QFile::remove(logFile));
    writeFile(logFile, {});
    logInfo(QStringLiteral("Issue report dialog: Send pressed"));

    // The pipe is emptied as soon as the event loop runs, that is once the report waits.
    QTimer::singleShot(0, [reader] {
        ::fcntl(reader, F_SETFL, 0);
        char buffer[65536];
        while (::read(reader, buffer, sizeof buffer) > 0) {
        }
        ::close(reader);
    });
    const auto outcome =
        QCoro::waitFor(reporting().reportIssue(QStringLiteral("ann@example.com"), QStringLiteral("text")));
    EXPECT_EQ(outcome, IssueReportOutcome::delivered);
    ASSERT_EQ(receiver_.requests().size(), 1);
    const ParsedEnvelope envelope = receiver_.envelopes().front();
    const auto* attachment = envelope.item(QStringLiteral("attachment"));
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->header.value(QStringLiteral("filename")).toString(), QStringLiteral("log_0.log"));
    EXPECT_TRUE(attachment->payload.contains("[I] Issue report dialog: Send pressed\n"))
        << attachment->payload.toStdString();
}

TEST_F(ReportingTest, anIssueReportCarriesARegularLogFileOnly)
{
    const QString folder = supportFolder() + QStringLiteral("/log");
    const QString secret = root() + QStringLiteral("/secret.txt");
    writeFile(secret, "private key\n");
    const auto link = [&](const QString& name) { ASSERT_TRUE(QFile::link(secret, folder + '/' + name)); };
    const auto pipe = [&](const QString& name) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder + '/' + name).constData(), 0600), 0);
    };
    struct Case {
        const char* name;
        std::function<void()> lay;
        const char* attached;  // nullptr: none
    };
    const Case cases[] = {
        {"a link and a pipe numbered above a regular file",
         [&] {
             writeFile(folder + QStringLiteral("/log_1.log"), "the log\n");
             link(QStringLiteral("log_2.log"));
             pipe(QStringLiteral("log_3.log"));
         },
         "log_1.log"},
        {"nothing but a link", [&] { link(QStringLiteral("log_0.log")); }, nullptr},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        c.lay();
        const qsizetype before = receiver_.requests().size();
        EXPECT_EQ(QCoro::waitFor(reporting().reportIssue(QStringLiteral("ann@example.com"), QStringLiteral("text"))),
                  IssueReportOutcome::delivered);
        ASSERT_EQ(receiver_.requests().size(), before + 1);
        EXPECT_FALSE(receiver_.requests().back().body.contains("private key"));
        const ParsedEnvelope envelope = receiver_.envelopes().back();
        const auto* attachment = envelope.item(QStringLiteral("attachment"));
        ASSERT_EQ(attachment != nullptr, c.attached != nullptr);
        if (attachment) {
            EXPECT_EQ(attachment->header.value(QStringLiteral("filename")).toString(), QString::fromUtf8(c.attached));
            EXPECT_EQ(attachment->payload, QByteArray("the log\n"));
        }
    }
}

TEST_F(ReportingTest, anIssueReportsLogArrivesWithoutTheHomeFolder)
{
    const QByteArray home = paths().homeFolder().toUtf8();
    writeFile(supportFolder() + QStringLiteral("/log/log_0.log"),
              "2024-03-07 09:05:01.042 [I] Link created for " + home + "/Documents/plan \xc3\xbc.txt\n" +
                  "2024-03-07 09:05:01.043 [E] Error during init with cannot open " + home + "/.config/x\n");
    start();
    EXPECT_EQ(QCoro::waitFor(reporting().reportIssue(QStringLiteral("ann@example.com"), QStringLiteral("text"))),
              IssueReportOutcome::delivered);
    ASSERT_EQ(receiver_.requests().size(), 1);
    const ParsedEnvelope envelope = receiver_.envelopes().front();
    const auto* attachment = envelope.item(QStringLiteral("attachment"));
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->payload,
              QByteArray("2024-03-07 09:05:01.042 [I] Link created for ~/Documents/plan \xc3\xbc.txt\n"
                         "2024-03-07 09:05:01.043 [E] Error during init with cannot open ~/.config/x\n"));
    EXPECT_FALSE(receiver_.requests().front().body.contains(home));
}

TEST_F(ReportingTest, anIssueReportWithoutALogFileIsStillSent)
{
    start();
    const auto outcome =
        QCoro::waitFor(reporting().reportIssue(QStringLiteral("ann@example.com"), QStringLiteral("no log")));
    EXPECT_EQ(outcome, IssueReportOutcome::delivered);
    ASSERT_EQ(receiver_.requests().size(), 1);
    const ParsedEnvelope envelope = receiver_.envelopes().front();
    EXPECT_TRUE(messageOf(envelope).endsWith(QStringLiteral("message:\nno log")));
    EXPECT_EQ(envelope.item(QStringLiteral("attachment")), nullptr);
}

TEST_F(ReportingTest, anIssueReportRefusedWithItsLogIsSentAgainWithoutIt)
{
    // An endpoint that takes no attachments (too large, say).
    receiver_.answer = [](const testing::ReceivedRequest& request) {
        return testing::Reply{request.body.contains("\"type\":\"attachment\"") ? 413 : 200, {}};
    };
    writeFile(supportFolder() + QStringLiteral("/log/log_0.log"), "a line\n");
    start();

    const auto outcome =
        QCoro::waitFor(reporting().reportIssue(QStringLiteral("ann@example.com"), QStringLiteral("text")));
    EXPECT_EQ(outcome, IssueReportOutcome::delivered);
    ASSERT_EQ(receiver_.requests().size(), 2);
    EXPECT_NE(receiver_.envelopes()[0].item(QStringLiteral("attachment")), nullptr);
    EXPECT_EQ(receiver_.envelopes()[1].item(QStringLiteral("attachment")), nullptr);
    EXPECT_EQ(messageOf(receiver_.envelopes()[1]), messageOf(receiver_.envelopes()[0]));
}

TEST_F(ReportingTest, anIssueReportRefusedTwiceIsLoggedAndNotClaimedAsSent)
{
    receiver_.answer = [](const testing::ReceivedRequest&) { return testing::Reply{400, {}}; };
    QCoro::waitFor(logger::initLogging());
    start();

    const auto outcome =
        QCoro::waitFor(reporting().reportIssue(QStringLiteral("ann@example.com"), QStringLiteral("text")));
    EXPECT_EQ(outcome, IssueReportOutcome::notSent);
    EXPECT_EQ(receiver_.requests().size(), 2);
    EXPECT_TRUE(outboxFiles().isEmpty());  // refused for good: not tried again
    ASSERT_TRUE(logger::flush(std::chrono::seconds(5)));
    EXPECT_TRUE(readFile(logger::getLogFilePath()).contains("[E] Failed to report issue: "));
}

TEST_F(ReportingTest, theUninstallNoticeGoesWithoutUserIdAndWithoutConsent)
{
    start();
    QCoro::waitFor(reporting().captureUninstallApp());
    ASSERT_TRUE(receiver_.waitForRequests(1));
    const ParsedEnvelope envelope = receiver_.envelopes().front();
    EXPECT_EQ(messageOf(envelope), QStringLiteral("Uninstalled app"));
    EXPECT_FALSE(envelope.event().contains(QStringLiteral("user")));
}

TEST_F(ReportingTest, theFilterDecidesByConsentAndTheMessageText)
{
    start();
    struct Case {
        bool consent;
        std::optional<QString> message;
        bool sent;
        bool withUser;
    };
    const Case cases[] = {
        {false, std::nullopt, false, false},  // an error without consent
        {false, QStringLiteral("just a message"), false, false},
        {false, QStringLiteral("Issue Report from: a\n\nmessage:\nUninstalled app"), true, true},
        {false, QStringLiteral("Uninstalled app"), true, false},
        {false, QStringLiteral("x: Issue Report from"), true, true},
        {true, std::nullopt, true, true},
        {true, QStringLiteral("Uninstalled app"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.value_or(QStringLiteral("<no message>")).toStdString() + (c.consent ? " consent" : ""));
        appState().anonymTelemetry = c.consent;
        reporting::Event event;
        event.message = c.message;
        event.user = reporting::User{QStringLiteral("someone-else")};
        const auto result = reporting().beforeSend(event, {});
        ASSERT_EQ(result.has_value(), c.sent);
        if (!result)
            continue;
        EXPECT_EQ(result->message, c.message);
        EXPECT_EQ(result->user->id,
                  c.withUser ? std::optional(kDeviceId) : std::optional(QStringLiteral("someone-else")));
    }
}

TEST_F(ReportingTest, anUnreadableDeviceIdSendsEventsWithoutUserIdValue)
{
    device_->setFailing(true);
    appState().anonymTelemetry = true;
    start();
    EXPECT_EQ(QCoro::waitFor(reporting().getDeviceId()), std::nullopt);
    EXPECT_EQ(settled(capture(QStringLiteral("x"))), Delivery::sent);
    ASSERT_EQ(receiver_.requests().size(), 1);
    EXPECT_EQ(userOf(receiver_.envelopes().front()).toObject(), QJsonObject());
}

TEST_F(ReportingTest, theDeviceIdIsDerivedFromTheMachineIdWhichNeverLeavesTheMachine)
{
    struct Case {
        QString machineId;
        QString deviceId;
    };
    const Case cases[] = {
        {kMachineId, kDeviceId},
        // A Mac's IOPlatformUUID: the same 128 bits, written as a UUID.
        {QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"), kDeviceId},
        // Another machine; the value from "systemd-id128 machine-id --app-specific=..." on it.
        {QStringLiteral("3d1219c7c4c5404aaa1f6d2a48adfda4"), QStringLiteral("003ab0d9337540e7bffd16e813e23393")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machineId.toStdString());
        restartReporting();
        platform::ServiceRegistry::instance().set<platform::DeviceInfo>(
            std::make_shared<platform::testing::FakeDeviceInfo>(c.machineId));
        start();
        EXPECT_EQ(QCoro::waitFor(reporting().getDeviceId()), std::optional(c.deviceId));

        const qsizetype before = receiver_.requests().size();
        EXPECT_EQ(QCoro::waitFor(reporting().reportIssue(QStringLiteral("ann@example.com"), QStringLiteral("text"))),
                  IssueReportOutcome::delivered);
        ASSERT_EQ(receiver_.requests().size(), before + 1);
        EXPECT_EQ(userOf(receiver_.envelopes().back())[QStringLiteral("id")].toString(), c.deviceId);
        const QByteArray body = receiver_.requests().back().body.toLower();
        QString digits = c.machineId.toLower();
        EXPECT_FALSE(body.contains(digits.toLatin1()));
        EXPECT_FALSE(body.contains(digits.remove(QLatin1Char('-')).toLatin1()));
    }
}

TEST_F(ReportingTest, theDeviceIdIsReadOnceAtStartAndHeld)
{
    start();
    const int reads = device_->reads();
    EXPECT_EQ(QCoro::waitFor(reporting().getDeviceId()), std::optional(kDeviceId));
    EXPECT_EQ(device_->reads(), reads);
}

TEST_F(ReportingTest, aLocalBuildRunsTheAppWithoutReporting)
{
    appState().channel = QStringLiteral("LOCAL");
    appState().anonymTelemetry = true;
    writeFile(supportFolder() + QStringLiteral("/log/log_0.log"), "x\n");
    start();
    EXPECT_FALSE(reporting().isActive());
    EXPECT_EQ(capture(QStringLiteral("x")), QStringLiteral("00000000000000000000000000000000"));
    EXPECT_EQ(QCoro::waitFor(reporting().captureMessage(QStringLiteral("m"))), Reporting::emptyEventId());
    EXPECT_EQ(QCoro::waitFor(reporting().reportIssue(QStringLiteral("a@b.c"), QStringLiteral("t"))),
              IssueReportOutcome::notSent);
    QCoro::waitFor(reporting().captureUninstallApp());
    EXPECT_EQ(device_->reads(), 0);
    EXPECT_FALSE(receiver_.waitForRequests(1, 200));
}

TEST_F(ReportingTest, aMalformedEndpointLeavesReportingInactive)
{
    QCoro::waitFor(logger::initLogging());
    start(QStringLiteral("https://no-key-here.example/42"));
    EXPECT_FALSE(reporting().isActive());
    EXPECT_EQ(capture(QStringLiteral("x")), Reporting::emptyEventId());
    ASSERT_TRUE(logger::flush(std::chrono::seconds(5)));
    const QByteArray log = readFile(logger::getLogFilePath());
    EXPECT_TRUE(log.contains("[W] Error reporting is off"));
    EXPECT_FALSE(log.contains("no-key-here"));
}

TEST_F(ReportingTest, reportsGoOverHttpsOrPlainHttpToThisMachineOnly)
{
    QCoro::waitFor(logger::initLogging());
    struct Case {
        QString dsn;
        bool active;
    };
    const Case cases[] = {
        {QStringLiteral("https://secretkey7@reports.example.com/42"), true},
        {QStringLiteral("http://secretkey7@reports.example.com/42"), false},
        {QStringLiteral("http://secretkey7@203.0.113.7:8080/42"), false},
        {QStringLiteral("http://secretkey7@127.0.0.1.example.com/42"), false},
        {QStringLiteral("http://secretkey7@localhost.example.com/42"), false},
        {QStringLiteral("http://secretkey7@[::ffff:127.0.0.1]/42"), false},
        {QStringLiteral("http://secretkey7@127.0.0.1:1/42"), true},
        {QStringLiteral("http://secretkey7@127.8.9.10:1/42"), true},
        {QStringLiteral("http://secretkey7@[::1]:1/42"), true},
        {QStringLiteral("http://secretkey7@LOCALHOST:1/42"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dsn.toStdString());
        restartReporting();
        ASSERT_TRUE(logger::flush(std::chrono::seconds(5)));
        const qsizetype logged = readFile(logger::getLogFilePath()).size();
        start(c.dsn);
        EXPECT_EQ(reporting().isActive(), c.active);
        ASSERT_TRUE(logger::flush(std::chrono::seconds(5)));
        const QByteArray lines = readFile(logger::getLogFilePath()).mid(logged);
        EXPECT_EQ(lines.count("[W] Error reporting is off: the configured reporting endpoint is not https"),
                  c.active ? 0 : 1)
            << lines.toStdString();
        EXPECT_FALSE(lines.contains("secretkey7"));
    }
}

TEST_F(ReportingTest, reportsKeptForLaterAreReadableByTheUserAlone)
{
    const testing::ScopedUmask permissive(022);
    appState().anonymTelemetry = true;
    const QString offline = unreachableDsn();
    for (const bool earlierVersion : {false, true}) {
        SCOPED_TRACE(earlierVersion ? "left open to everyone by an earlier version" : "first report");
        restartReporting();
        QDir(outboxFolder()).removeRecursively();
        const QString earlier = outboxFolder() + QStringLiteral("/%1-%2.envelope")
                                                     .arg(QDateTime::currentMSecsSinceEpoch())
                                                     .arg(QString(32, QLatin1Char('c')));
        if (earlierVersion) {
            writeFile(earlier, "{}\n");
            ASSERT_TRUE(testing::setMode(outboxFolder(), 0755) && testing::setMode(earlier, 0644));
        }
        start(offline);
        EXPECT_EQ(settled(capture(QStringLiteral("while offline"))), Delivery::kept);

        EXPECT_EQ(testing::modeOf(outboxFolder()), 0700);
        ASSERT_EQ(outboxFiles().size(), earlierVersion ? 2 : 1);
        for (const QString& name : outboxFiles())
            EXPECT_EQ(testing::modeOf(outboxFolder() + '/' + name), 0600) << name.toStdString();
    }
}

TEST_F(ReportingTest, theEndpointsAnswerDecidesWhetherAReportIsKept)
{
    QCoro::waitFor(logger::initLogging());
    appState().anonymTelemetry = true;
    int status = 200;
    receiver_.answer = [&status](const testing::ReceivedRequest&) { return testing::Reply{status, {}}; };
    start();
    struct Case {
        int status;
        Delivery outcome;
        bool inOutbox;
    };
    const Case cases[] = {
        {200, Delivery::sent, false},
        {202, Delivery::sent, false},
        {403, Delivery::rejected, false},  // refused for good: trying again cannot help
        {413, Delivery::rejected, false},
        {500, Delivery::kept, true},  // the endpoint's trouble: the next start tries again
        {503, Delivery::kept, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        status = c.status;
        const QString eventId = capture(QStringLiteral("answered with %1").arg(c.status));
        EXPECT_EQ(settled(eventId), c.outcome);
        const QStringList stored = outboxFiles();
        EXPECT_EQ(
            std::any_of(stored.begin(), stored.end(), [&](const QString& name) { return name.contains(eventId); }),
            c.inOutbox);
    }
    EXPECT_EQ(receiver_.requests().size(), static_cast<qsizetype>(std::size(cases)));
    ASSERT_TRUE(logger::flush(std::chrono::seconds(5)));
    EXPECT_TRUE(readFile(logger::getLogFilePath()).contains("refused by the endpoint with HTTP status 403"));
}

TEST_F(ReportingTest, anErrorKnownOnlyByItsTextIsReportedWithTheCurrentStack)
{
    appState().anonymTelemetry = true;
    start();
    const QString eventId =
        QCoro::waitFor(reporting().captureException(QStringLiteral("App not responding after 40 seconds, exiting")));
    EXPECT_EQ(settled(eventId), Delivery::sent);
    const QJsonObject event = receiver_.envelopes().front().event();
    const QJsonObject exception = event[QStringLiteral("exception")][QStringLiteral("values")][0].toObject();
    EXPECT_EQ(exception.value(QStringLiteral("value")).toString(),
              QStringLiteral("App not responding after 40 seconds, exiting"));
    EXPECT_FALSE(event[QStringLiteral("threads")][QStringLiteral("values")][0][QStringLiteral("stacktrace")]
                      [QStringLiteral("frames")]
                          .toArray()
                          .isEmpty());
}

TEST_F(ReportingTest, aRateLimitHoldsBackFurtherEventsInTheOutbox)
{
    appState().anonymTelemetry = true;
    receiver_.answer = [](const testing::ReceivedRequest&) { return testing::Reply{429, {{"Retry-After", "60"}}}; };
    start();
    const QString first = capture(QStringLiteral("first"));
    EXPECT_EQ(settled(first), Delivery::kept);
    ASSERT_EQ(receiver_.requests().size(), 1);

    const QString second = capture(QStringLiteral("second"));
    EXPECT_EQ(reporting().client()->delivery(second), Delivery::kept);
    EXPECT_TRUE(reporting().client()->isSuspended());
    EXPECT_FALSE(receiver_.waitForRequests(2, 300));
    // Both wait for the next start.
    EXPECT_EQ(outboxFiles().size(), 2);
}

TEST_F(ReportingTest, anUnreachableEndpointKeepsTheReportForTheNextStart)
{
    appState().anonymTelemetry = true;
    start(unreachableDsn());
    const QString eventId = capture(QStringLiteral("while offline"));
    EXPECT_EQ(settled(eventId), Delivery::kept);
    ASSERT_EQ(outboxFiles().size(), 1);
    EXPECT_TRUE(outboxFiles().front().contains(eventId));

    // The next process start sends it, and the outbox is empty afterwards.
    restartReporting();
    start();
    ASSERT_TRUE(receiver_.waitForRequests(1));
    EXPECT_EQ(receiver_.envelopes().front().event().value(QStringLiteral("event_id")).toString(), eventId);
    EXPECT_EQ(settled(eventId), Delivery::sent);
    EXPECT_TRUE(outboxFiles().isEmpty());
}

TEST_F(ReportingTest, aKeptReportIsFilteredAgainWhenALaterStartSendsIt)
{
    writeFile(supportFolder() + QStringLiteral("/log/log_0.log"), "a line\n");
    const QString offline = unreachableDsn();
    const QString issueReport = QStringLiteral("Issue Report from: ann@example.com\n\nmessage:\nwhile offline");
    for (const bool consentLater : {false, true}) {
        SCOPED_TRACE(consentLater ? "consent kept" : "consent withdrawn");
        appState().anonymTelemetry = true;
        start(offline);
        const QString error = capture(QStringLiteral("failed while offline"));
        EXPECT_EQ(settled(error), Delivery::kept);
        EXPECT_EQ(
            QCoro::waitFor(reporting().reportIssue(QStringLiteral("ann@example.com"), QStringLiteral("while offline"))),
            IssueReportOutcome::keptForLater);
        QCoro::waitFor(reporting().captureUninstallApp());
        const QStringList kept = outboxFiles();
        ASSERT_EQ(kept.size(), 3);

        appState().anonymTelemetry = consentLater;
        restartReporting();
        const qsizetype before = receiver_.requests().size();
        start();
        for (const QString& name : kept) {
            const QString eventId = name.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0);
            EXPECT_NE(settled(eventId), Delivery::pending) << name.toStdString();
        }
        QStringList arrived;
        for (const ParsedEnvelope& envelope : receiver_.envelopes().mid(before)) arrived.append(textOf(envelope));
        arrived.sort();
        // The user's own issue report and the uninstall notice go regardless; the error only with consent.
        QStringList expected{issueReport, QStringLiteral("Uninstalled app")};
        if (consentLater)
            expected.append(QStringLiteral("failed while offline"));
        expected.sort();
        EXPECT_EQ(arrived, expected);
        EXPECT_EQ(reporting().client()->delivery(error), consentLater ? Delivery::sent : Delivery::dropped);
        EXPECT_TRUE(outboxFiles().isEmpty());
    }
}

TEST_F(ReportingTest, consentWithdrawnOnTheSettingsPageStopsErrorReportsThatAreStillWaiting)
{
    writeFile(supportFolder() + QStringLiteral("/log/log_0.log"), "a line\n");
    SettingsStateNotifier settingsPage;
    reporting::ExceptionRecord failed;
    failed.type = QStringLiteral("std::runtime_error");

    {
        SCOPED_TRACE("waiting behind the one on its way");
        appState().anonymTelemetry = true;
        start();
        failed.value = QStringLiteral("first while consenting");
        const QString first = reporting().client()->captureException(failed);
        failed.value = QStringLiteral("second while consenting");
        const QString second = reporting().client()->captureException(failed);
        // Switched off before the event loop had a turn to send either.
        settingsPage.updateAnonymTelemetry(false);
        EXPECT_EQ(settled(first), Delivery::dropped);
        EXPECT_EQ(settled(second), Delivery::dropped);
        EXPECT_TRUE(receiver_.requests().isEmpty());
        EXPECT_TRUE(outboxFiles().isEmpty());
        restartReporting();
    }
    {
        SCOPED_TRACE("kept in the outbox while the endpoint held reports back");
        int answered = 0;
        receiver_.answer = [&answered](const testing::ReceivedRequest&) {
            return ++answered == 1 ? testing::Reply{429, {{"Retry-After", "1"}}} : testing::Reply{};
        };
        settingsPage.updateAnonymTelemetry(true);
        start();
        const QString refused = capture(QStringLiteral("refused for now"));
        EXPECT_EQ(refused.isEmpty(), false);
        const QString held = capture(QStringLiteral("held back"));
        EXPECT_EQ(reporting().client()->delivery(held), Delivery::kept);
        EXPECT_EQ(
            QCoro::waitFor(reporting().reportIssue(QStringLiteral("ann@example.com"), QStringLiteral("still there"))),
            IssueReportOutcome::keptForLater);
        ASSERT_EQ(outboxFiles().size(), 3);
        const qsizetype before = receiver_.requests().size();

        settingsPage.updateAnonymTelemetry(false);
        // The window sends what was held back once the endpoint takes reports again: the user's
        // own issue report goes, the errors do not, and none of them waits any longer.
        ASSERT_TRUE(receiver_.waitForRequests(static_cast<int>(before) + 1, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return outboxFiles().isEmpty(); }, 10000)) << outboxFiles().join(' ').toStdString();
        QStringList arrived;
        for (const ParsedEnvelope& envelope : receiver_.envelopes().mid(before)) arrived.append(textOf(envelope));
        EXPECT_EQ(arrived, QStringList{QStringLiteral("Issue Report from: ann@example.com\n\nmessage:\nstill there")});
        EXPECT_EQ(reporting().client()->delivery(refused), Delivery::dropped);
        EXPECT_EQ(reporting().client()->delivery(held), Delivery::dropped);
    }
}

TEST_F(ReportingTest, aKeptEnvelopeThatCannotBeReadBackCountsAsAnEventWithoutMessage)
{
    for (const bool consent : {false, true}) {
        SCOPED_TRACE(consent ? "consent" : "no consent");
        appState().anonymTelemetry = consent;
        const QString eventId = QString(32, QLatin1Char(consent ? 'b' : 'a'));
        writeFile(
            outboxFolder() + QStringLiteral("/%1-%2.envelope").arg(QDateTime::currentMSecsSinceEpoch()).arg(eventId),
            "{\"event_id\":\"" + eventId.toLatin1() + "\"}\n{\"type\":\"event\",\"length\":4000}\n{\"mess");
        const qsizetype before = receiver_.requests().size();
        start();
        EXPECT_EQ(settled(eventId), consent ? Delivery::sent : Delivery::dropped);
        EXPECT_EQ(receiver_.requests().size() - before, consent ? 1 : 0);
        // Either way it does not wait for a later start that could read it no better.
        EXPECT_TRUE(outboxFiles().isEmpty());
    }
}

TEST_F(ReportingTest, aStalledEndpointDoesNotHoldUpTheRunAndTheReportWaitsInTheOutbox)
{
    appState().anonymTelemetry = true;
    receiver_.silent = true;
    start();
    // Returns after its short bound although no answer ever comes.
    const QString eventId = capture(QStringLiteral("slow"));
    EXPECT_EQ(reporting().client()->delivery(eventId), Delivery::pending);
    EXPECT_FALSE(reporting().flush(std::chrono::milliseconds(100)));
    EXPECT_EQ(outboxFiles().size(), 1);
}

TEST_F(ReportingTest, anErrorEscapingTheAppRunnerIsReportedAsUnhandled)
{
    appState().anonymTelemetry = true;
    reporting::ClientOptions options = Reporting::clientOptions();
    options.dsn = receiver_.dsn();
    QCoro::waitFor(reporting().init(
        []() -> QCoro::Task<> {
            co_await platform::sleepFor(std::chrono::milliseconds(1));
            throw std::logic_error("nobody caught me");
        },
        options));
    ASSERT_TRUE(receiver_.waitForRequests(1));
    const QJsonObject exception =
        receiver_.envelopes().front().event()[QStringLiteral("exception")][QStringLiteral("values")][0].toObject();
    EXPECT_EQ(exception.value(QStringLiteral("type")).toString(), QStringLiteral("std::logic_error"));
    EXPECT_EQ(exception.value(QStringLiteral("value")).toString(), QStringLiteral("nobody caught me"));
    EXPECT_FALSE(exception[QStringLiteral("mechanism")][QStringLiteral("handled")].toBool(true));
}

TEST_F(ReportingTest, anErrorEscapingAGuardedCoroutineIsReported)
{
    appState().anonymTelemetry = true;
    start();
    failure::start("handler", []() -> QCoro::Task<> {
        co_await platform::sleepFor(std::chrono::milliseconds(1));
        throw std::runtime_error("escaped a handler");
    }());
    ASSERT_TRUE(receiver_.waitForRequests(1));
    const QJsonObject event = receiver_.envelopes().front().event();
    EXPECT_EQ(event[QStringLiteral("exception")][QStringLiteral("values")][0][QStringLiteral("value")].toString(),
              QStringLiteral("escaped a handler"));
    EXPECT_EQ(settled(event.value(QStringLiteral("event_id")).toString()), Delivery::sent);
}

using ReportingDeathTest = ReportingTest;

[[noreturn]] void throwRuntimeError(const char* text)
{
    throw std::runtime_error(text);
}

TEST_F(ReportingDeathTest, anExceptionEscapingTheEventLoopIsReportedBeforeTheProcessGoesDown)
{
    appState().anonymTelemetry = true;
    start();
    // As in the application's main(): whatever escapes the event loop reaches std::terminate.
    EXPECT_DEATH(
        []() noexcept {
            QTimer::singleShot(0, [] { throw std::runtime_error("thrown inside the event loop"); });
            QCoreApplication::exec();
        }(),
        "");
    ASSERT_EQ(outboxFiles().size(), 1);
    const ParsedEnvelope stored =
        testing::parseEnvelope(readFile(outboxFolder() + QLatin1Char('/') + outboxFiles().front()));
    const QJsonObject event = stored.event();
    EXPECT_EQ(event.value(QStringLiteral("level")).toString(), QStringLiteral("fatal"));
    EXPECT_EQ(event[QStringLiteral("user")][QStringLiteral("id")].toString(), kDeviceId);
    const QJsonObject exception = event[QStringLiteral("exception")][QStringLiteral("values")][0].toObject();
    EXPECT_EQ(exception.value(QStringLiteral("value")).toString(), QStringLiteral("thrown inside the event loop"));
    EXPECT_EQ(exception[QStringLiteral("mechanism")][QStringLiteral("type")].toString(),
              QStringLiteral("std::terminate"));

    // The next start delivers it.
    restartReporting();
    start();
    ASSERT_TRUE(receiver_.waitForRequests(1));
    EXPECT_EQ(receiver_.envelopes().front().event().value(QStringLiteral("event_id")),
              event.value(QStringLiteral("event_id")));
}

TEST_F(ReportingDeathTest, withoutConsentAnUncaughtErrorStaysOnTheMachine)
{
    start();
    EXPECT_DEATH([]() noexcept { throwRuntimeError("private"); }(), "");
    EXPECT_TRUE(outboxFiles().isEmpty());
}

}  // namespace
}  // namespace orvelle
