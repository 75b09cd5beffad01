#pragma once

#include <QListView>

class TitleListModel;

// A list box of titles over its own TitleListModel: at most one entry
// selected, one line of one font per entry.
class TitleListView : public QListView
{
    Q_OBJECT

public:
    explicit TitleListView(QWidget *parent = nullptr);

    TitleListModel *titles() const { return m_titles; }

private:
    TitleListModel *m_titles;
};
