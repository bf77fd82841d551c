#pragma once

// The first-run usage notice: a modal dialog with the notice text, "I Agree"
// and "Cancel". It only shows the notice; the main window decides what the
// two answers do.

#include <QDialog>
#include <QRect>
#include <QString>

#include <functional>

class QPushButton;
class QPlainTextEdit;

inline const QString DISCLAIMER_TITLE = QStringLiteral("READ BEFORE USE!");

inline const QString DISCLAIMER_TEXT = QStringLiteral(
    "This tool is provided free of charge to help you clean up and standardize folder and file names in "
    "texture libraries (for example material variants and texture map files).\n\n"
    "It works by renaming folders and files on disk according to the options you choose. You can reverse the "
    "last run with Undo last run. Always keep backups of important projects and test on a copy of your data "
    "first.\n\n"
    "Although care has been taken to make the utility safe and predictable, you are solely responsible for "
    "verifying the results and for any data loss or damage that may occur. The author does not provide formal "
    "support, warranties, or guarantees of any kind.\n\n"
    "By clicking 'I agree' you acknowledge that you have read this notice and accept these terms.");

// The notice's place over a main window whose interior is `main`: half its
// width and height (at least 1 each), centred, with floor division.
QRect disclaimer_geometry(const QRect& main);

class DisclaimerDialog : public QDialog
{
    Q_OBJECT

public:
    // `on_accept` runs for "I Agree"; `on_cancel` for "Cancel" and for the
    // window's close request, which never closes the dialog by itself.
    DisclaimerDialog(QWidget* parent, std::function<void()> on_accept, std::function<void()> on_cancel);

    QPushButton* accept_button() const { return m_accept_button; }
    QPushButton* cancel_button() const { return m_cancel_button; }
    QPlainTextEdit* notice() const { return m_notice; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_on_accept;
    std::function<void()> m_on_cancel;
    QPushButton* m_accept_button = nullptr;
    QPushButton* m_cancel_button = nullptr;
    QPlainTextEdit* m_notice = nullptr;
};
