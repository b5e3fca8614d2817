#pragma once

#include "platform/file_manager.h"

#include <QStringList>

namespace orvelle::platform::testing {

// A file manager and an application chooser that record what they were asked; for tests of
// code that only needs to know which action was taken.
class FakeFileManager : public FileManager {
public:
    QCoro::Task<bool> showItems(QStringList paths) override
    {
        shownItems << paths;
        co_return answers;
    }
    QCoro::Task<bool> showFolders(QStringList paths) override
    {
        shownFolders << paths;
        co_return answers;
    }

    QStringList shownItems;
    QStringList shownFolders;
    // False: behaves as if no file manager were on the bus.
    bool answers = true;
};

class FakeOpenWithChooser : public OpenWithChooser {
public:
    QCoro::Task<Outcome> openFile(QString path) override
    {
        opened << path;
        co_return outcome;
    }

    QStringList opened;
    Outcome outcome = Outcome::opened;
};

}  // namespace orvelle::platform::testing
