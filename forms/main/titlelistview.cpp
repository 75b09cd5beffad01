#include "titlelistview.h"

#include "core/titlelistmodel.h"

TitleListView::TitleListView(QWidget *parent)
    : QListView(parent)
    , m_titles(new TitleListModel(this))
{
    setModel(m_titles);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view skip measuring every row of a long list.
    setUniformItemSizes(true);
}
