/*
 * Holds the title panel's category tree, four groups of categories, in a static built on the first
 * call, and looks captions up in it.
 */
#include "core/categorytree.h"

namespace CategoryTree {

const QList<Group> &groups()
{
    // A function-local static, so the list is built once on first use and every caller gets the
    // same object.
    static const QList<Group> tree = {
        {QStringLiteral("听儿歌"), {QStringLiteral("中文儿歌"), QStringLiteral("英文儿歌"), QStringLiteral("童谣"),
                                  QStringLiteral("外文儿歌")}},
        {QStringLiteral("儿童故事"), {QStringLiteral("经典小故事"), QStringLiteral("童话故事"), QStringLiteral("寓言故事"),
                                    QStringLiteral("成语故事"), QStringLiteral("神话传说"), QStringLiteral("木偶奇遇记"),
                                    QStringLiteral("三国演义")}},
        {QStringLiteral("学知识"), {QStringLiteral("唐诗宋词"), QStringLiteral("快乐拼音"), QStringLiteral("幼儿启蒙"),
                                  QStringLiteral("英语教育"), QStringLiteral("百科常识"), QStringLiteral("幼儿英语"),
                                  QStringLiteral("儿童英语"), QStringLiteral("少儿英语"), QStringLiteral("学汉字"),
                                  QStringLiteral("快乐绘本")}},
        {QStringLiteral("儿童游戏"), {QStringLiteral("益智游戏"), QStringLiteral("拼图填色"), QStringLiteral("数学游戏"),
                                    QStringLiteral("语文游戏")}},
    };
    return tree;
}

bool isCategory(const QString &caption)
{
    // Only the category lists are searched, by exact, case-sensitive comparison, so a group
    // caption matches only if it also appears as a category.
    for (const Group &group : groups()) {
        if (group.categories.contains(caption))
            return true;
    }
    return false;
}

} // namespace CategoryTree
