/*
 * Holds the Options window's texts in one table keyed by id, each id followed by an English text
 * and a translated text, and hands them out through two lookup functions that differ only in how
 * the id is passed. The ids are grouped by prefixes such as tab, cb, lb, btn, HINT_ and ID_, and
 * the class names TOptionsForm and TlvSecuritateObjPropertiesForm key the titles of the Options
 * window and the period dialog. The table is built once, on the first lookup through either
 * function, and every later call reads the same instance.
 */
#include "settings/optionstexts.h"

#include "common/langtext.h"

namespace {
const LangTable &table()
{
    // clang-format off
    static const LangTable t("TOptionsForm", {
        {"TOptionsForm", "Options", "Optiuni"},
        {"tabOptiuniGenerale", "General options", "Optiuni generale"},
        {"tabConectare", "Connect", "Conectare"},
        {"tabDeconectare", "Disconnect", "Deconectare"},
        {"tabLimitaCost", "Cost warning levels", "Niveluri de avertizare cost"},
        {"tabInterfata", "Interface", "Interfata"},
        {"tabOS", "Online status", "Stare online"},
        {"tabOreIncluse", "Included hours", "Ore incluse"},
        {"tabEngine", "Engine", "Motor"},
        {"tabSecuritate", "Security", "Securitate"},
        {"btnOK", "OK", "OK"},
        {"btnCancel", "Cancel", "Anuleaza"},
        {"btnLoadDefaults", "Load defaults", "Valori implicite"},
        {"btnBrowse", "...", "..."},
        {"btnPlay", ">", ">"},
        {"HINT_BROWSE", "Choose a sound file", "Alegeti un fisier de sunet"},
        {"HINT_PLAY", "Play the sound file", "Reda fisierul de sunet"},
        {"ID_WAVE_FILES", "Wave files (*.wav *.wave)", "Fisiere wave (*.wav *.wave)"},
        {"ID_ALL_SETTINGS_WILL_BE_LOST", "All current settings will be lost!\\n\\nContinue?", "Toate setarile curente vor fi pierdute!\\n\\nContinuati?"},
        {"ID_PASSWORDS_DIFFER", "The two passwords differ.\\n\\nType the new password again in \"Confirm password\".", "Cele doua parole difera.\\n\\nIntroduceti din nou parola noua in \"Confirmare parola\"."},
        {"ID_PASSWORD_NOT_SAVED", "The password could not be stored; the old one stays.", "Parola nu a putut fi memorata; ramane cea veche."},
        {"ID_ARE_YOU_SURE_YOU_WANT_TO_DELETE", "Are you sure you want to delete this record?", "Sigur doriti sa stergeti aceasta inregistrare?"},
        {"ID_SETTINGS_NOT_SAVED", "The settings could not be saved.", "Setarile nu au putut fi salvate."},
        // General options
        {"cbAutoStart", "Start when I log in", "Porneste cand ma conectez la sesiune"},
        {"cbPornireTray", "Start in System Tray (minimized)", "Porneste in System Tray (minimizat)"},
        {"cbSincronizareCeas", "Automatically synchronize system clock each", "Sincronizeaza automat ceasul sistemului la fiecare"},
        {"lbTimeServer", "Time server", "Server de timp"},
        {"cbVerificareVersiuneNoua", "Check for a new version each", "Verifica daca exista o versiune noua la fiecare"},
        {"cbAccesareSite", "Access Wirepenny homepage each", "Acceseaza pagina Wirepenny la fiecare"},
        {"lbDays", "days", "zile"},
        {"cbPing", "Auto ping every", "Ping automat la fiecare"},
        {"lbPingSeconds", "seconds (keep connection alive)", "secunde (mentine conexiunea activa)"},
        {"lbTarget", "Target", "Tinta"},
        {"lbURLVersiuneNoua", "Update file address", "Adresa fisierului de actualizare"},
        {"lbServerCurs", "Exchange rates address", "Adresa cursului valutar"},
        {"lbRapoarte", "Bug and crash reports by mail (the password is asked when a report is sent)", "Rapoarte de eroare prin e-mail (parola este ceruta la trimiterea unui raport)"},
        {"lbServerSMTP", "Mail server (SMTP)", "Server de mail (SMTP)"},
        {"lbUtilizatorSMTP", "User name", "Nume utilizator"},
        {"HINT_edServerSMTP", "smtp.example.com:587 (empty: your mail program sends them)", "smtp.exemplu.ro:587 (gol: le trimite programul de mail)"},
        {"HINT_edUtilizatorSMTP", "empty: the server takes mail without a login", "gol: serverul primeste mail fara autentificare"},
        {"cbContorizareDBSigura", "Extra safe monitoring (the connection's status will be saved on each phone impulse)", "Monitorizare extra sigura (starea conexiunii va fi salvata la fiecare impuls)"},
        {"btnConnectionManager", "Connection Manager", "Manager conexiuni"},
        {"btnProgramsLaunched", "Programs launched when connected", "Programe lansate la conectare"},
        // Connect
        {"lbNrRetryuriConectare", "Retry count", "Numar de reincercari"},
        {"lbDelayReconectare", "Reconnect timeout", "Pauza la reconectare"},
        {"lbMsec", "msec.", "msec."},
        {"cbAutoReconectare", "Automatically reconnect if disconnected (line busy etc.)", "Reconectare automata daca se deconecteaza (linie ocupata etc.)"},
        {"cbAutoReconectareXSec", "Automatically reconnect if after", "Reconectare automata daca dupa"},
        {"lbAutoReconectareXSec", "sec. still not connected", "sec. tot nu s-a conectat"},
        {"cbConectareAutomata", "Auto connect (one click connect)", "Conectare automata (conectare dintr-un clic)"},
        {"cbIncarcaSunetLaConectare", "Sound when dialing", "Sunet la formare"},
        {"cbIncarcaSunetLaDeconectare", "Sound when fail dialing", "Sunet la esecul formarii"},
        {"lbDurataAutentificare", "The server authentification lasts on my computer aproximately", "Autentificarea la server dureaza pe calculatorul meu aproximativ"},
        {"lbSec", "sec.", "sec."},
        {"cbBalloonTipOnline", "Show balloon-tip", "Arata balon"},
        {"cbIncarcaSunetOnline", "Play sound file", "Reda fisier de sunet"},
        {"cbArataOSOnline", "Show Online status", "Arata starea online"},
        {"cbMinimizeazaMainWindowOnline", "Minimize main window to System Tray", "Minimizeaza fereastra principala in System Tray"},
        {"gbOnline", "When online", "La conectare"},
        // Disconnect
        {"cbConfirmareLaDeconectare", "Show confirmation message on disconnect", "Cere confirmare la deconectare"},
        {"cbADInactivitate", "Auto disconnect after", "Deconectare automata dupa"},
        {"lbVADInactivitate", "minutes of inactivity", "minute de inactivitate"},
        {"lbTimeoutAD", "Auto disconnect timeout", "Timp de asteptare la deconectarea automata"},
        {"lbSeconds", "seconds", "secunde"},
        {"cbShutDownAD", "Turn off computer", "Opreste calculatorul"},
        {"cbBalloonTipOffline", "Show balloon-tip", "Arata balon"},
        {"cbIncarcaSunetOffline", "Play sound file", "Reda fisier de sunet"},
        {"gbOffline", "When offline", "La deconectare"},
        // Cost warning levels
        {"cbLimitaCostTotal", "Total cost warning levels", "Niveluri de avertizare pentru costul total"},
        {"lbLG", "Yellow level", "Nivel galben"},
        {"lbLR", "Red level (total allocated cost)", "Nivel rosu (cost total alocat)"},
        {"cbLimitaCostSesiune", "Daily allocated cost warning level", "Nivel de avertizare pentru costul zilnic alocat"},
        {"lbLS", "Level", "Nivel"},
        {"cbCalculareAutomataLS", "Automatically calculate using", "Calculeaza automat folosind"},
        {"ID_STATIC_FORMULA", "static formula", "formula statica"},
        {"ID_DYNAMIC_FORMULA", "dynamic formula", "formula dinamica"},
        {"cbMesaj", "Message", "Mesaj"},
        {"cbIncarcaSunet", "Play sound file", "Reda fisier de sunet"},
        {"cbDeconecteaza", "Disconnect", "Deconecteaza"},
        // Interface
        {"cbEfectFade", "Use fade effect on window opening", "Efect de aparitie treptata a ferestrelor"},
        {"lbDurataFade", "Fade duration", "Durata pasului"},
        {"lbTreaptaFade", "Fade step", "Pasul de opacitate"},
        {"lbHistMain", "Main window graph", "Graficul ferestrei principale"},
        {"ID_GRAPH_SUM", "Current speed (Send + Receive)", "Viteza curenta (trimis + primit)"},
        {"ID_GRAPH_SEND", "Send speed (upload)", "Viteza de trimitere (upload)"},
        {"ID_GRAPH_RECEIVE", "Receive Speed (download)", "Viteza de primire (download)"},
        {"lbSendColour", "Send colour", "Culoare trimis"},
        {"lbReceiveColour", "Receive colour", "Culoare primit"},
        {"cbSunetLaMinimizare", "Minimize sound", "Sunet la minimizare"},
        {"cbSunetLaMaximizare", "Maximize sound", "Sunet la restaurare"},
        // Online status
        {"lbCuloareOS", "Background colour", "Culoare fundal"},
        {"lbDigitsOS", "Digits", "Cifre"},
        {"cbTransparentaOS", "Transparency", "Transparenta"},
        {"lbTransparent", "Transparent", "Transparent"},
        {"lbOpaque", "Opaque", "Opac"},
        {"lbCuloareDurata", "Connection duration color", "Culoarea duratei conexiunii"},
        {"lbCuloareSecundeRamase", "Remained seconds color", "Culoarea secundelor ramase"},
        {"lbCuloareVitezaCurenta", "Current speed color", "Culoarea vitezei curente"},
        {"lbCuloareCostVerde", "Cost colour below the yellow level", "Culoarea costului sub nivelul galben"},
        {"lbCuloareCostGalben", "Cost colour from the yellow level", "Culoarea costului de la nivelul galben"},
        {"lbCuloareCostRosu", "Cost colour from the red level", "Culoarea costului de la nivelul rosu"},
        {"lbHistOS", "Graph", "Grafic"},
        {"lbInaltimeGrafic", "Graph height (pixels)", "Inaltimea graficului (pixeli)"},
        {"cbSalveazaPozitieOS", "Remember position", "Memoreaza pozitia"},
        {"cbOSOnTop", "Show on top", "Deasupra celorlalte ferestre"},
        // Included hours
        {"lbOreIncluse", "When the included hours from subscription are over...", "Cand orele incluse in abonament s-au terminat..."},
        // Engine
        {"cbPlugAndPlay", "Plug && play capabilities", "Capabilitati plug && play"},
        {"cbCheckConnections", "Check the connections' setting every", "Verifica setarile conexiunilor la fiecare"},
        {"cbCheckNewOrLostConnections", "Check for lost/found connections every", "Verifica conexiunile pierdute/gasite la fiecare"},
        {"lbServiciuDialUp", "Dial-up service", "Serviciu dial-up"},
        // Security
        {"lbParola", "Password", "Parola"},
        {"lbVerParola", "Confirm password", "Confirmare parola"},
        {"imPassOK", "Unlocked", "Deblocat"},
        {"cbSetariMultiUser", "Separated options for each computer user", "Optiuni separate pentru fiecare utilizator"},
        {"cbForceRun", "Keep Wirepenny always run (imune to End task etc.)", "Wirepenny ruleaza mereu (imun la oprire fortata etc.)"},
        {"lbAskFor", "Ask for password when", "Cere parola cand"},
        {"cbPassOnRun", "Wirepenny is launched", "Wirepenny este lansat"},
        {"cbPassOnDeleteDBRecs", "Deleting records from database", "Se sterg inregistrari din baza de date"},
        {"cbPassOnConnect", "Connecting to the Internet", "Conectare la Internet"},
        {"rbPassOnConnect1", "Anytime", "Oricand"},
        {"rbPassOnConnect2", "During the period...", "In perioada..."},
        {"cbPassOnShowConnectionPass", "Show connection password", "Afisare parola conexiunii"},
        {"lbAutoDisconnect", "Auto disconnect in", "Deconectare automata in"},
        {"lbAutoDisconnect2", "sec. if wrong password provided", "sec. daca parola este gresita"},
        {"btnAdd", "Add...", "Adauga..."},
        {"btnEdit", "Edit", "Modifica"},
        {"btnDelete", "Delete", "Sterge"},
        // Period dialog
        {"TlvSecuritateObjPropertiesForm", "Time period", "Perioada de timp"},
        {"lbTimp1", "From", "De la"},
        {"lbTimp2", "To", "Pana la"},
    });
    // clang-format on
    return t;
}
} // namespace

// Looks the id up in the shared table and returns whatever LangTable::text gives for it; which
// language is picked, and what an unknown id yields, are decided there, not here.
QString OptionsText(const char *id)
{
    return table().text(id);
}

// Overload for ids held as a QString: it converts the id to bytes and then takes the same path as
// the const char * overload, so both return the same text for the same id. For example,
// QString("btnCancel") becomes the bytes of btnCancel and yields the row holding "Cancel".
QString OptionsText(const QString &id)
{
    // Every id in the table is plain ASCII, which Latin-1 maps one byte per character, so the
    // bytes match the table's keys exactly. Qt gives no defined result for characters outside
    // Latin-1, so an id passed here should keep to ASCII as the table does. The named QByteArray
    // owns the bytes, and its data always ends in a nul, which the C-string lookup needs.
    const QByteArray latin = id.toLatin1();
    // The pointer from constData() stays valid only while latin is alive, which covers this call;
    // it must not be kept after the function returns.
    return table().text(latin.constData());
}
