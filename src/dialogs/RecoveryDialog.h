#pragma once

#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

// One piece of unsaved work as the recovery dialog lists it.
struct TRecoveryEntry
{
    QString title; // the card file's name, or 無題
    QDateTime changed;
    QImage picture;   // the card, small
    bool old = false; // offered for the last time
};

// "作業の復元": the work of windows that ended without saving, each with its
// file name, the time of its last change and a small picture of the card; 復元
// (the default), 破棄 or 後で. Closing it otherwise counts as 後で, which keeps
// everything.
class TRecoveryDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Choice
    {
        Restore,
        Discard,
        Later,
    };

    // damaged: recovery files that could not be read and were set aside.
    TRecoveryDialog(const std::vector<TRecoveryEntry>& entries, const QStringList& damaged,
                    QWidget* parent = nullptr);
    Choice Chosen() const { return chosen_; }

    QListWidget* List_Work = nullptr;
    QLabel* Label_Damaged = nullptr;
    QPushButton* Button_Restore = nullptr;
    QPushButton* Button_Discard = nullptr;
    QPushButton* Button_Later = nullptr;

private:
    void choose(Choice choice);

    Choice chosen_ = Choice::Later;
};
