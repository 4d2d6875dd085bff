/* The partner library's exports, for C and C++ callers. Load libPartner.so, open a company
 * folder with LinkOpenDatabase, pick partners with LinkSelectPartner, close with
 * LinkCloseDatabase. */
#ifndef MIROVAN_PARTNERLINK_H
#define MIROVAN_PARTNERLINK_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Size of the partner record handed to LinkSelectPartner. */
#define PARTNER_LINK_RECORD_SIZE 576

/* Opens the company of a folder. `path`: one length byte, then up to 255 bytes of the folder's
 * path. True when the company is open. */
bool LinkOpenDatabase(const unsigned char *path);

/* Lets the user pick a partner of the open company in the partner list (mode 1 lists by name,
 * any other value by code), starting on the partner the record names (PARTNER and TELEPHELY,
 * else the beginning of NEV). True with the chosen partner in the record; false with the record
 * cleared when the list was cancelled; false with the record untouched when no company is open. */
bool LinkSelectPartner(unsigned char *partner, int mode);

/* Closes the company and frees what LinkOpenDatabase made; nothing when none is open. */
void LinkCloseDatabase(void);

#ifdef __cplusplus
}
#endif

#endif
