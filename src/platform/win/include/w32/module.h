/* The table of exports by ordinal that a module publishes, so that GetProcAddress(module,
 * MAKEINTRESOURCE(n)) finds the function named for ordinal n.
 *
 * Usage, once in a module's source:
 *     W32_EXPORT_ORDINALS({1, "GetIDString"}, {2, "OtherFunction"});
 * Each named function must itself be exported (W32API or default visibility, C linkage). */
#ifndef W32_MODULE_H
#define W32_MODULE_H

#include "types.h"

typedef struct W32_ORDINAL_EXPORT {
    WORD ordinal;
    const char *name;
} W32_ORDINAL_EXPORT;

/* The symbol the loader looks for; the table ends with a {0, NULL} entry. */
#define W32_ORDINAL_EXPORTS_SYMBOL "w32_ordinal_exports"

#ifdef __cplusplus
#define W32_ORDINAL_TABLE_LINKAGE extern "C"
#else
#define W32_ORDINAL_TABLE_LINKAGE
#endif
#define W32_EXPORT_ORDINALS(...)                                                              \
    W32_ORDINAL_TABLE_LINKAGE __attribute__((visibility("default"))) const W32_ORDINAL_EXPORT \
        w32_ordinal_exports[] = {__VA_ARGS__, {0, NULL}}

#endif /* W32_MODULE_H */
