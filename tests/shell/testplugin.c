/* A plug-in for the notifier tests. Each note it receives is appended, as
 * "<own file name>\t<note>\n", to the file named by MV_TESTPLUGIN_LOG; afterwards it
 * overwrites the buffer, so a test can see that the next plug-in still gets the note intact.
 * Built with MV_ONLY_NOTIFY it lacks GetInformation and must never be called. When
 * MV_TESTPLUGIN_LOADLOG names a file, loading the plug-in appends "<own file name>\n" to it,
 * so a test sees that a plug-in was loaded even when no note is sent. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char *own_name(void)
{
    Dl_info info;
    if (dladdr((void *)&own_name, &info) && info.dli_fname) {
        const char *slash = strrchr(info.dli_fname, '/');
        return slash ? slash + 1 : info.dli_fname;
    }
    return "?";
}

__attribute__((constructor)) static void on_load(void)
{
    const char *path = getenv("MV_TESTPLUGIN_LOADLOG");
    if (path) {
        FILE *f = fopen(path, "ab");
        if (f) {
            fprintf(f, "%s\n", own_name());
            fclose(f);
        }
    }
}

#ifndef MV_ONLY_NOTIFY
void GetInformation(unsigned char *buffer)
{
    static const char name[] = "Test plug-in";
    buffer[0] = (unsigned char)(sizeof name - 1);
    memcpy(buffer + 1, name, sizeof name - 1);
}
#endif

void NotifyMessage(unsigned char *buffer)
{
    const char *path = getenv("MV_TESTPLUGIN_LOG");
    if (path) {
        FILE *f = fopen(path, "ab");
        if (f) {
            fprintf(f, "%s\t", own_name());
            fwrite(buffer + 1, 1, buffer[0], f);
            fputc('\n', f);
            fclose(f);
        }
    }
    buffer[0] = 255;
    memset(buffer + 1, 'X', 255);
}
