#include <QApplication>

#include <gmock/gmock.h>

int main(int argc, char* argv[])
{
    // The test process itself never shows anything; the orvelle processes it starts use the
    // test display, so the choice is not passed on to them (see OrvelleProcessTest).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvelleE2eTests"));
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
