/*
 * Turns the command line into an AppOptions value and holds the help text that describes it.
 * parse() walks the arguments once, left to right, and stops at the first one it cannot accept;
 * rules that join two options are checked after the walk, so the order in which they are given
 * does not matter. Failures are reported through the error field rather than by exiting or
 * throwing, so a caller has to look at error before relying on the other fields.
 */
#include "app_options.h"

#include "core/theme_code.h"

namespace kestrelo {

// Fields set before a failure keep their values. For "--headless --games 0" the result has
// headless true, games 0 and an error text.
AppOptions AppOptions::parse(const QStringList& args) {
    AppOptions o;
    // Starts at 1 because the first entry is the program's own name.
    for (int i = 1; i < args.size(); ++i) {
        // Refers to the list element, so it still names the option after value() has moved i on.
        const QString& a = args[i];
        // Fetches the argument that follows an option. It captures i by reference and moves it on,
        // so the loop does not read the value again as an option of its own. The next argument is
        // taken whatever it looks like, even if it starts with dashes.
        auto value = [&](const char* name) -> std::optional<QString> {
            if (i + 1 >= args.size()) {
                // The caller merely skips its assignment on nullopt; it is this error text that
                // ends the loop.
                o.error = QStringLiteral("%1 needs a value").arg(QLatin1String(name));
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--version") {
            o.version = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--dump-texts") {
            o.dump_texts = true;
        } else if (a == "--screenshot") {
            if (auto v = value("--screenshot")) o.screenshot = *v;
        } else if (a == "--after") {
            if (auto v = value("--after")) {
                bool ok = false;
                o.after = v->toDouble(&ok);
                if (!ok || o.after < 0) o.error = "--after needs a number of seconds";
            }
        } else if (a == "--size") {
            if (auto v = value("--size")) {
                // Lower case first, so "405X720" works as well as "405x720". Both split into 405
                // and 720.
                const QStringList wh = v->toLower().split('x');
                // These stay false unless the text has exactly two parts, so "405" and "1x2x3" are
                // refused by the same test as letters are.
                bool ok_w = false, ok_h = false;
                if (wh.size() == 2) {
                    o.width = wh[0].toInt(&ok_w);
                    o.height = wh[1].toInt(&ok_h);
                }
                // The limits themselves are allowed: 270x8192 passes and 269x8192 does not. "405x"
                // fails through ok_h, because an empty part is not a number.
                if (!ok_w || !ok_h || o.width < 270 || o.height < 270 || o.width > 8192 || o.height > 8192)
                    o.error = "--size is WIDTHxHEIGHT in pixels, each 270 to 8192";
            }
        } else if (a == "--language") {
            if (auto v = value("--language")) {
                // Stored in lower case, so "Farsi" is accepted and later code can compare with the
                // three names directly.
                o.language = v->toLower();
                if (o.language != "en" && o.language != "persian" && o.language != "farsi")
                    o.error = "--language is en, persian or farsi";
            }
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--sign-in") {
            if (auto v = value("--sign-in")) o.sign_in = *v;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--visit-leagues") {
            o.visit_leagues = true;
        } else if (a == "--games") {
            if (auto v = value("--games")) {
                bool ok = false;
                // Whole numbers only: "1.5" leaves ok false, and so does a number too large for an
                // int.
                o.games = v->toInt(&ok);
                if (!ok || o.games < 1) o.error = "--games needs a whole number of at least 1";
            }
        } else if (a == "--time-marks") {
            o.time_marks = true;
        } else if (a == "--demo-lobby") {
            o.demo_lobby = true;
        } else if (a == "--demo-help") {
            if (auto v = value("--demo-help")) {
                bool ok = false;
                o.demo_help = v->toInt(&ok);
                // Pages count from 1 here, so 0 keeps its meaning in the field's default: no
                // walkthrough was asked for.
                if (!ok || o.demo_help < 1 || o.demo_help > 5) o.error = "--demo-help is a page from 1 to 5";
            }
        } else if (a == "--demo-coin") {
            o.demo_coin = true;
        } else if (a == "--demo-guest") {
            o.demo_guest = true;
        } else if (a == "--demo-quick-play") {
            o.demo_quick_play = true;
        } else if (a == "--demo-ranking") {
            o.demo_ranking = true;
        } else if (a == "--demo-account") {
            o.demo_account = true;
        } else if (a == "--demo-tables") {
            o.demo_tables = true;
            // The word after this option is optional, so it is looked at first and consumed only
            // if it is "create". In "--demo-tables --headless" the second argument is left for the
            // next round. The bounds test must come first, as the option may be the last argument.
            if (i + 1 < args.size() && args[i + 1] == "create") {
                o.demo_create = true;
                ++i;
            }
        } else if (a == "--demo-table") {
            o.demo_table = true;
            // Works like "create" above: "deal" is consumed here, while another word in its place
            // is read next as an option and refused as unknown.
            if (i + 1 < args.size() && args[i + 1] == "deal") {
                o.demo_deal = true;
                ++i;
            }
        } else if (a == "--demo-hud") {
            if (auto v = value("--demo-hud")) {
                o.demo_hud = *v;
                if (o.demo_hud != "trump" && o.demo_hud != "end") o.error = "--demo-hud is trump or end";
            }
        } else if (a == "--demo-theme") {
            // The theme panel is shown on the demonstration table, so this option turns the table
            // on by itself.
            o.demo_table = true;
            // The default when no part is named. "--demo-theme table" replaces it, and
            // "--demo-theme" alone keeps "back".
            o.demo_theme = "back";
            if (i + 1 < args.size() && (args[i + 1] == "table" || args[i + 1] == "back")) o.demo_theme = args[++i];
        } else if (a == "--demo-panel") {
            if (auto v = value("--demo-panel")) {
                o.demo_panel = *v;
                // Implies the games list, so --demo-lobby need not be given too. The panel's name
                // is not checked here.
                o.demo_lobby = true;
            }
        } else if (a == "--table-theme") {
            if (auto v = value("--table-theme")) {
                o.table_theme = *v;
                // Checked while parsing, so a malformed theme is reported as a command-line error.
                if (!theme_code::valid(o.table_theme.toStdString())) o.error = "--table-theme needs a theme text of ten digits";
            }
        } else if (a == "--demo-room") {
            if (auto v = value("--demo-room")) {
                o.demo_room = *v;
                // Compared as typed: unlike --size and --language, this value is not lowered, so
                // "Menu" is refused.
                if (!QStringList{"menu", "members", "seats", "rules", "info", "tip", "chat", "chat-menu"}.contains(o.demo_room))
                    o.error = "--demo-room is menu, members, seats, rules, info, tip, chat or chat-menu";
            }
        } else {
            o.error = "unknown option " + a;
        }
        // Leaves at the first failure, so a later option cannot overwrite its message.
        if (!o.error.isEmpty()) break;
    }
    // Tested after the loop so that "--sign-in EMAIL --headless" is as good as the reverse. It is
    // skipped when an error is already set, which keeps the first message.
    if (o.error.isEmpty() && !o.sign_in.isEmpty() && !o.headless) o.error = "--sign-in needs --headless";
    // Only --autoplay is required; a run with a window may visit the leagues as well.
    if (o.error.isEmpty() && o.visit_leagues && !o.autoplay) o.error = "--visit-leagues needs --autoplay";
    return o;
}

// Nothing ties this text to parse(): an option added, renamed or given other limits there has to
// be changed here by hand. The defaults quoted, such as 2 seconds and 1 game, come from the
// initial values in AppOptions.
QString AppOptions::usage() {
    // The adjacent literals are joined into one string at compile time, so each line needs its own
    // \n.
    return QStringLiteral(
        "Usage: kestrelo [options]\n"
        "Kestrelo: Hokm, the Persian card game, online with friends or against bots.\n\n"
        "  --version                 print the version and exit\n"
        "  --help                    print this help and exit\n"
        "  --dump-texts              print every interface text as JSON (key -> [English, Persian, Farsi])\n"
        "  --screenshot FILE         run the window, save what it shows as PNG and exit\n"
        "  --after SECONDS           when to take the screenshot (default 2)\n"
        "  --size WIDTHxHEIGHT       the window's size in pixels (default 405x720); a wide one lays out wide\n"
        "  --language en|persian|farsi  interface language for this run\n"
        "  --demo-lobby              show the games list and the quit question without a service\n"
        "  --demo-help PAGE          the first-run walkthrough at PAGE (1 to 5) without a service\n"
        "  --demo-coin               the free-coin panel with its countdown to the next video, without a service\n"
        "  --demo-quick-play         Hokm's lobby with the level bar and quick play looking for players, without a service\n"
        "  --demo-guest              show the welcome panel with the guest form open, without a service\n"
        "  --demo-ranking            the ranking panel on a sample current league with its countdown, without a service\n"
        "  --demo-account            a guest's own account panel from a sample profile, without a service\n"
        "  --demo-table [deal]       open a Hokm table in the middle of a hand and play it out, without a service;\n"
        "                            with deal: start a game there, from the ace deal through the cut to the deal\n"
        "  --demo-hud trump|end      the table's trump choice or its end-of-game panel, without a service\n"
        "  --demo-theme [table|back] the demonstration table with the theme panel open on its table or card-back part\n"
        "  --demo-panel NAME         the games list with the panel NAME open (audio, pnl_settings, ...), without a service\n"
        "  --table-theme CODE        with a demonstration table: show it under the host's theme CODE (ten digits)\n"
        "  --demo-room menu|members|seats|rules|info|tip|chat|chat-menu  a waiting table you host with five\n"
        "                            ready: your table menu, the member list, (partners chosen) the seats Play\n"
        "                            opens, the table's rules or information as you edit them, the tutorial's tip\n"
        "                            there, the full chat with a join request, or the chat's message menu\n"
        "  --demo-tables [create]    Hokm's table list with every kind of row (and the creation form over it),\n"
        "                            without a service\n"
        "  --headless                run without a window, logging the session's state changes\n"
        "  --sign-in EMAIL           with --headless: sign in as EMAIL (password from KESTRELO_PASSWORD)\n"
        "                            when the device has no account yet\n"
        "  --autoplay                ask for quick play and play every turn with the bots' policy (with or\n"
        "                            without --headless), logging one line per finished game\n"
        "  --games N                 with --autoplay: exit after N finished games (default 1)\n"
        "  --time-marks              print on stderr when the first frame, the welcome panel, the games list and\n"
        "                            a table reach the window, then the last frame, the longest frame at a table\n"
        "                            and the peak memory (for scripts/bench-client)\n"
        "  --visit-leagues           with --autoplay: after each game open the profile, the rankings and\n"
        "                            the finished leagues, take a prize when one is offered, log what was seen\n\n"
        "Settings (environment, or KEY=VALUE lines in kestrelo.conf in the data folder):\n"
        "  KESTRELO_SERVICE_URL      HTTPS base address of the service; unset: start the built-in service\n"
        "  KESTRELO_CA_FILE          certificate to trust for the service\n"
        "  KESTRELO_PUB_KEY          public-key pin of the service, sha256//BASE64\n"
        "  KESTRELO_DATA_DIR         where preferences, secrets and the log live\n"
        "  KESTRELO_PROBE_URL        address the network check probes\n"
        "  KESTRELO_MARKET_URL       the store page opened to update\n"
        "  KESTRELO_RATE_URL         the store page opened to rate the game\n"
        "  KESTRELO_SECRET_STORE     auto | keychain | file\n"
        "  KESTRELO_BOT_STRENGTH     the built-in service's bots: easy | normal | strong | by-stake (by the table's stake)\n");
}

}  // namespace kestrelo
