/* A caller of the partner library without Qt: loads libPartner.so, refuses to pick before a
 * company is open and after a failed open, opens a company, reads partners positioned by code
 * and by name, checks the record's fields at their offsets, cancels, and closes twice.
 * Arguments: the library, a company folder. The list answers itself through the library's
 * unattended-run variable, which this program sets. Exit 0 when every check held. */
#define _GNU_SOURCE /* dladdr */
#include <dlfcn.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef bool (*OpenFn)(const unsigned char *);
typedef bool (*SelectFn)(unsigned char *, int);
typedef void (*CloseFn)(void);

static int failures = 0;

static void check(int ok, const char *what)
{
    if (!ok) {
        printf("FAIL: %s\n", what);
        ++failures;
    }
}

/* A length-prefixed string field: the length byte at `offset`, then the bytes. */
static int field_is(const unsigned char *rec, int offset, const char *text)
{
    size_t n = strlen(text);
    return rec[offset] == n && memcmp(rec + offset + 1, text, n) == 0;
}

static void set_field(unsigned char *rec, int offset, const char *text)
{
    size_t n = strlen(text);
    rec[offset] = (unsigned char)n;
    memcpy(rec + offset + 1, text, n);
}

static void pascal(unsigned char *out, const char *text)
{
    size_t n = strlen(text);
    out[0] = (unsigned char)n;
    memcpy(out + 1, text, n);
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s libPartner.so company-folder\n", argv[0]);
        return 2;
    }
    void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        printf("FAIL: dlopen: %s\n", dlerror());
        return 1;
    }
    OpenFn open_db = (OpenFn)dlsym(lib, "LinkOpenDatabase");
    SelectFn select_partner = (SelectFn)dlsym(lib, "LinkSelectPartner");
    CloseFn close_db = (CloseFn)dlsym(lib, "LinkCloseDatabase");
    check(open_db && select_partner && close_db, "the three exports");
    if (!open_db || !select_partner || !close_db) return 1;
    /* An inner function is not exported by the library itself. A build whose inner libraries
     * are shared finds it in one of those (a dependency of the library), never in the library. */
    void *inner = dlsym(lib, "_ZN6TDGear11OpenCompanyERK7QStringbb");
    Dl_info exported, found;
    check(inner == NULL
              || (dladdr((void *)open_db, &exported) && dladdr(inner, &found)
                  && exported.dli_fbase != found.dli_fbase),
          "nothing but the exports is visible");

    unsigned char rec[576], before[576];
    unsigned char path[256];

    /* Before any open: refused, the record untouched. */
    memset(rec, 0xAB, sizeof rec);
    memcpy(before, rec, sizeof rec);
    check(!select_partner(rec, 0), "select before open refused");
    check(memcmp(rec, before, sizeof rec) == 0, "record untouched before open");

    /* A failed open: still refused. */
    pascal(path, "/nonexistent/Dat999");
    check(!open_db(path), "open of a missing company fails");
    check(!select_partner(rec, 0), "select after a failed open refused");
    check(memcmp(rec, before, sizeof rec) == 0, "record untouched after a failed open");

    /* An empty or blank path is refused, even with the company folder as the current one. */
    if (chdir(argv[2]) == 0) {
        pascal(path, "");
        check(!open_db(path), "an empty path is refused, never the current folder");
        check(!select_partner(rec, 0), "select after an empty path refused");
        pascal(path, "   ");
        check(!open_db(path), "a blank path is refused");
    } else {
        check(0, "chdir into the company folder");
    }

    pascal(path, argv[2]);
    check(open_db(path), "open of the company");

    /* By code and site: P001 site 2. */
    setenv("MIROVAN_PARTNERLIB_AUTOANSWER", "ok", 1);
    memset(rec, 0, sizeof rec);
    set_field(rec, 0, "P001");
    rec[16] = 2;
    check(select_partner(rec, 0), "select P001/2");
    check(field_is(rec, 0, "P001"), "PARTNER at 0");
    check(rec[16] == 2, "TELEPHELY at 16");
    check(field_is(rec, 17, "Kov\xE1" "cs Telep"), "NEV at 17 in code page 1250");
    check(field_is(rec, 48, "Kov\xE1" "cs Kereskedelmi Kft. telephelye"), "HOSSZUNEV at 48");
    check(field_is(rec, 169, "HU"), "ORSZAGKOD at 169");
    check(field_is(rec, 173, "1111"), "SZEKIRSZ at 173");
    check(field_is(rec, 333, "12345678213"), "ADOSZAM at 333");
    check(field_is(rec, 345, "HU12345678"), "EUADOSZAM at 345 (11 bytes before the register's)");
    check(field_is(rec, 363, "11111111-22222222"), "BANKSZLA at 363");
    check(rec[388] == 3, "FIZETESMOD at 388");
    check(rec[389] == 15, "FIZETESIDO at 389");
    check(field_is(rec, 390, "EUR"), "DEVIZANEM at 390");
    check(rec[394] == 1, "JELLEG at 394");
    check(field_is(rec, 437, "kovacs@example.hu"), "EMAIL at 437");
    check(field_is(rec, 545, "Kiss P\xE9ter"), "KAPCSOLAT at 545");

    /* By the beginning of the name, in the name order. */
    memset(rec, 0, sizeof rec);
    set_field(rec, 17, "kov");
    check(select_partner(rec, 1), "select by name");
    check(field_is(rec, 0, "P001") && rec[16] == 1, "first partner whose name begins with Kov");

    /* Cancelled: the record cleared. */
    setenv("MIROVAN_PARTNERLIB_AUTOANSWER", "cancel", 1);
    set_field(rec, 0, "P002");
    check(!select_partner(rec, 0), "cancel gives false");
    check(field_is(rec, 169, "HU") && field_is(rec, 390, "HUF") && rec[0] == 0 && rec[17] == 0,
          "cleared record: HU, HUF, other strings empty");

    close_db();
    close_db();
    check(!select_partner(rec, 0), "select after close refused");

    printf("%s\n", failures ? "FAILED" : "OK");
    return failures ? 1 : 0;
}
