#pragma once

#include <QString>

// Addresses of the site's pages, relative to the site root.
class QUrl;

namespace SitePages {

inline constexpr char Newest[] = "s/n180.html";
inline constexpr char Popular[] = "s/h180.html";
inline constexpr char Recommended[] = "s/T180.html";
inline constexpr char TalentShow[] = "caiyizhanshi/";
inline constexpr char Dance[] = "caiyizhanshi/wudao/";
inline constexpr char Singing[] = "caiyizhanshi/shengle/";
inline constexpr char Instruments[] = "caiyizhanshi/leqi/";
inline constexpr char Painting[] = "caiyizhanshi/huihua/";
inline constexpr char Sports[] = "caiyizhanshi/yundong/";
inline constexpr char About[] = "info/about.html";

// The site folder of a class, relative to the site root; "" when the class has none.
QString classFolder(const QString &className);

// A title's detail page: the class's folder, the item number and ".htm" for
// cartoons or ".html" otherwise. "" when the class has no folder, so that no
// address without its site part is ever opened.
QString detailPage(const QString &siteRoot, const QString &className, const QString &id);

// True for a page of the site's host: http or https on the site root's host and port (a
// scheme's own default port counting as none, so that the site's pages over https are the
// site's too).
bool isSiteHost(const QUrl &siteRoot, const QUrl &url);

// True for an address that keeps the browser on the site's host: a page of it, and about: and
// javascript: addresses, which reach no host.
bool staysOnSite(const QString &siteRoot, const QString &url);

} // namespace SitePages
