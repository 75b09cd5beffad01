#pragma once

#include "core/familysettings.h"

#include <QDialog>

class FamilyControls;
class ParentPin;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimeEdit;
class QTreeWidget;

// The parents' window: the daily time, bedtime, the approved categories and search, time added
// for today, the PIN, and the watch report of the last days. A control the administrator's
// policy sets shows the policy's value, greyed, and OK keeps the parents' own value for it.
class Tparentsform : public QDialog
{
    Q_OBJECT

public:
    Tparentsform(FamilyControls &family, ParentPin &pin, QWidget *parent = nullptr);

    // The PIN prompt, then the window, both modal over owner.
    static void open(FamilyControls &family, ParentPin &pin, QWidget *owner);

    static QString windowCaption();

private:
    QWidget *buildSettings();
    QWidget *buildReport();
    void connectEvents();

    void FormCreate();
    void showSettings(const FamilySettings &settings);
    void showPolicy();
    void showTimeLeft();
    void showReport();
    FamilySettings shownSettings() const;

    void parentsOkClick();
    void addTimeButtonClick();
    void changePinButtonClick();
    void saveReportButtonClick();

    FamilyControls &m_family;
    ParentPin &m_pin;

    QCheckBox *dailyCheck = nullptr;
    QSpinBox *dailyMinutes = nullptr;
    QLabel *dailyPolicy = nullptr;
    QCheckBox *bedtimeCheck = nullptr;
    QTimeEdit *bedtimeFrom = nullptr;
    QTimeEdit *bedtimeTo = nullptr;
    QLabel *bedtimePolicy = nullptr;
    QCheckBox *searchCheck = nullptr;
    QLabel *searchPolicy = nullptr;
    QTreeWidget *categoryTree = nullptr;
    QLabel *categoriesPolicy = nullptr;
    QSpinBox *addMinutes = nullptr;
    QPushButton *addTimeButton = nullptr;
    QLabel *timeLeftLabel = nullptr;
    QSpinBox *movieStoreMB = nullptr;
    QLabel *movieStorePolicy = nullptr;
    QPushButton *changePinButton = nullptr;
    QTableWidget *reportDays = nullptr;
    QTableWidget *reportTitles = nullptr;
    QPushButton *saveReportButton = nullptr;
    QPushButton *parentsOk = nullptr;
};
