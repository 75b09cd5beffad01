#include "platformsetup.h"

#include "platform/ruffleschemehandler.h"

#include <QWebEngineUrlScheme>

namespace {

void registerSchemes()
{
    if (QWebEngineUrlScheme::schemeByName(RuffleSchemeHandler::scheme).name() == RuffleSchemeHandler::scheme)
        return;
    QWebEngineUrlScheme scheme(RuffleSchemeHandler::scheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so the page may load Ruffle's scripts and wasm like an https page.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

// WebRTC sends no UDP from any page or frame: script in a player page could
// otherwise reach any host past the player's request interceptor. The engine
// has no per-profile switch for it; the site's pages need no WebRTC either.
// Appended last, so it wins over the same switch given in the environment.
void setEngineSwitches()
{
    constexpr char variable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
    QByteArray flags = qgetenv(variable);
    if (!flags.isEmpty())
        flags += ' ';
    qputenv(variable, flags + "--force-webrtc-ip-handling-policy=disable_non_proxied_udp");
}

} // namespace

void preparePlatform()
{
    registerSchemes();
    setEngineSwitches();
}
