#pragma once

#include "core/models/data_models.h"

#include <QDialog>
#include <QList>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QToolButton;

namespace orvelle {
class HistoryStore;
class OpenWithFileExtensionsModel;
}

namespace orvelle::ui {

class FlowLayout;
class ProgressRing;

// What the list keeps of what the user typed: a leading dot where it lacks one, in lower case.
// Nothing is trimmed or checked: "" becomes "." and blanks stay part of the extension.
QString normalizedFileExtension(const QString& typed);

// Stores the typed extension, normalised, as a new entry; one already listed is left alone.
void addFileExtension(HistoryStore& store, const QString& typed);
// Deletes the entry, without asking first.
void removeFileExtension(HistoryStore& store, const OpenWithFileExtension& entry);

// Asks for one extension to add. Enter in the box and OK both accept; Close rejects, whatever
// was typed.
class AddFileExtensionDialog : public QDialog {
    Q_OBJECT

public:
    explicit AddFileExtensionDialog(QWidget* parent = nullptr);

    QString input() const;
    QLineEdit* inputBox() const { return input_; }
    QAbstractButton* closeButton() const { return close_; }
    QAbstractButton* okButton() const { return ok_; }

private:
    QLineEdit* input_;
    QAbstractButton* close_;
    QAbstractButton* ok_;
};

// The file extensions that are never opened directly, as the store lists them: one drop-down
// button per row of its model, whose menu deletes the extension, and an add button last. It
// follows the store for as long as it exists and shows a progress ring until a list could be
// read.
class FileExtensionsListWidget : public QWidget {
    Q_OBJECT

public:
    explicit FileExtensionsListWidget(HistoryStore& store, QWidget* parent = nullptr);

    // The extensions' buttons in their order, without the add button.
    QList<QToolButton*> extensionButtons() const;
    QToolButton* addButton() const { return add_; }
    bool showsProgress() const;

    // Opens the add dialog, as the add button does; it is gone again once closed.
    AddFileExtensionDialog* openAddDialog();

signals:
    // The buttons now show the store's list: new ones stand at the end of the window's focus
    // chain until the page puts them in their place.
    void buttonsShown();

private:
    void showStatus();
    void insertButtons(int first, int last);
    void removeButtons(int first, int last);
    void moveButtons(int first, int last, int destination);
    void remakeButtons(int first, int last);
    void remakeAllButtons();
    void placeButton(int row);
    void dropButton(QToolButton* button);

    HistoryStore& store_;
    OpenWithFileExtensionsModel* model_ = nullptr;
    ProgressRing* ring_ = nullptr;
    QWidget* content_ = nullptr;
    FlowLayout* block_ = nullptr;
    QToolButton* add_ = nullptr;
    QList<QToolButton*> buttons_;  // one per row, in row order
};

}  // namespace orvelle::ui
