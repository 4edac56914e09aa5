/* A Windows console program for the tests that run programs under Wine. Its
 * arguments are commands, done in order, so that one program serves every
 * test:
 *   args ...      each argument after it as received, "arg:<text>", and no more commands
 *   cwd           the current directory, "cwd:<directory>"
 *   oem           "oem:Grüße" in the OEM code page, as a console program writes it
 *   utf8          "utf8:Grüße" in UTF-8
 *   lines N       "line 1" to "line N"
 *   exit N        ends at once with exit code N
 *   noctrlc       "ignoring ctrl-c"; from now on Ctrl+C (SIGINT under Wine) is
 *                 ignored, each with a line "ctrl-c ignored"
 *   child "CMDS"  starts a copy of itself with the commands CMDS, "child <pid>"
 *   sleep S       "sleeping <pid>", then sleeps S seconds
 *   reg V         sets HKEY_CURRENT_USER\Software\Zielwerk\Probe "Wert" to V, which
 *                 the wineserver keeps in memory until it ends as Wine ends it
 * Every line ends in CR LF and is written with its own WriteFile, so nothing
 * waits in a buffer. Texts are converted from UTF-16 here, not by the C
 * runtime, which would write them in the ANSI code page. */
#include <windows.h>
#include <shellapi.h>
#include <stdlib.h>

static void writeBytes(const char *bytes, int size)
{
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes, (DWORD)size, &written, NULL);
}

/* Writes prefix and text in the code page, then CR LF. */
static void writeLine(UINT codePage, const char *prefix, const wchar_t *text)
{
    char bytes[4096];
    const int length = lstrlenA(prefix);
    lstrcpynA(bytes, prefix, sizeof bytes);
    const int converted = WideCharToMultiByte(codePage, 0, text, -1, bytes + length,
                                              (int)sizeof bytes - length - 2, NULL, NULL);
    /* The count includes the terminating zero. */
    const int end = length + (converted > 0 ? converted - 1 : 0);
    bytes[end] = '\r';
    bytes[end + 1] = '\n';
    writeBytes(bytes, end + 2);
}

static BOOL WINAPI ignoreCtrlC(DWORD event)
{
    if (event != CTRL_C_EVENT)
        return FALSE;
    writeLine(CP_UTF8, "ctrl-c ignored", L"");
    return TRUE;
}

/* Starts this program again with the commands given, its output on ours. */
static void startChild(const wchar_t *commands)
{
    wchar_t self[MAX_PATH];
    wchar_t commandLine[2 * MAX_PATH + 1024];
    GetModuleFileNameW(NULL, self, MAX_PATH);
    wsprintfW(commandLine, L"\"%s\" %s", self, commands);
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(NULL, commandLine, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
        writeLine(CP_UTF8, "child failed", L"");
        ExitProcess(2);
    }
    wchar_t pid[16];
    wsprintfW(pid, L"%lu", process.dwProcessId);
    writeLine(CP_UTF8, "child ", pid);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

int main(void)
{
    int count = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; i < count; ++i) {
        const wchar_t *command = argv[i];
        const wchar_t *value = i + 1 < count ? argv[i + 1] : L"";
        if (lstrcmpW(command, L"args") == 0) {
            for (int j = i + 1; j < count; ++j)
                writeLine(CP_UTF8, "arg:", argv[j]);
            break;
        } else if (lstrcmpW(command, L"cwd") == 0) {
            wchar_t directory[MAX_PATH];
            GetCurrentDirectoryW(MAX_PATH, directory);
            writeLine(CP_UTF8, "cwd:", directory);
        } else if (lstrcmpW(command, L"oem") == 0) {
            writeLine(CP_OEMCP, "oem:", L"Gr\u00fc\u00dfe");
        } else if (lstrcmpW(command, L"utf8") == 0) {
            writeLine(CP_UTF8, "utf8:", L"Gr\u00fc\u00dfe");
        } else if (lstrcmpW(command, L"lines") == 0) {
            const int lines = _wtoi(value);
            for (int line = 1; line <= lines; ++line) {
                wchar_t number[16];
                wsprintfW(number, L"%d", line);
                writeLine(CP_UTF8, "line ", number);
            }
            ++i;
        } else if (lstrcmpW(command, L"exit") == 0) {
            ExitProcess((UINT)_wtoi(value));
        } else if (lstrcmpW(command, L"noctrlc") == 0) {
            SetConsoleCtrlHandler(ignoreCtrlC, TRUE);
            writeLine(CP_UTF8, "ignoring ctrl-c", L"");
        } else if (lstrcmpW(command, L"child") == 0) {
            startChild(value);
            ++i;
        } else if (lstrcmpW(command, L"reg") == 0) {
            HKEY key;
            const DWORD size = (DWORD)((lstrlenW(value) + 1) * sizeof(wchar_t));
            if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Zielwerk\\Probe", 0, NULL, 0,
                                KEY_SET_VALUE, NULL, &key, NULL) != ERROR_SUCCESS ||
                RegSetValueExW(key, L"Wert", 0, REG_SZ, (const BYTE *)value, size) != ERROR_SUCCESS)
                return 3;
            RegCloseKey(key);
            ++i;
        } else if (lstrcmpW(command, L"sleep") == 0) {
            wchar_t pid[16];
            wsprintfW(pid, L"%lu", GetCurrentProcessId());
            writeLine(CP_UTF8, "sleeping ", pid);
            Sleep((DWORD)_wtoi(value) * 1000);
            ++i;
        } else {
            writeLine(CP_UTF8, "unknown command:", command);
            return 2;
        }
    }
    return 0;
}
