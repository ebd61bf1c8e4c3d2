/*
 * tqconfig.h - the config-table functions, which both the master library and the GUI-control
 * library export (each with its own current-row state).  Plain C.
 */
#ifndef TQCONFIG_H
#define TQCONFIG_H

#if defined(__GNUC__)
/* GCC and Clang mark these functions with default visibility, so they stay exported from a library
   built with hidden visibility; other compilers get no attribute. */
#define TQ_CONFIG_API __attribute__((visibility("default")))
#else
#define TQ_CONFIG_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- config tables ------------------------------------------------------------------ */
TQ_CONFIG_API short tqSetupConfigTable(const char *file_name);
TQ_CONFIG_API char *tqGetConfigFileName(void);
TQ_CONFIG_API void *GetTemplate(const char *template_name);
/* The field name is written into the caller's buffer, whose size is passed as a short. */
TQ_CONFIG_API short GetTemplateFieldName(const char *template_name, short field_index, char *buffer,
                                  short buffer_size);
/* The position is a long here and in SetTemplatePos, so a value read by this function can be
   passed back unchanged. */
TQ_CONFIG_API long GetTemplatePos(const char *template_name);
TQ_CONFIG_API short SetTemplatePos(const char *template_name, long row);
TQ_CONFIG_API char *StripSpaces(char *s);
TQ_CONFIG_API long tqGetNumberOfRows(void);
TQ_CONFIG_API short tqTryToSwitchConfigFile(void);
TQ_CONFIG_API short tqSwitchConfigFile(void);

/* Each expansion declares four functions for one operation: the TableData pair takes no buffer and
   returns a pointer, while the Data pair copies into a caller's buffer of buffer_size bytes. Each
   pair has a plain form and a TryTo form. */
#define TQ_CONFIG_FAMILY(Op)                                                                  \
    TQ_CONFIG_API char *tqGet##Op##TableData(const char *template_name, const char *field);          \
    TQ_CONFIG_API char *tqTryToGet##Op##TableData(const char *template_name, const char *field);     \
    TQ_CONFIG_API char *tqGet##Op##Data(const char *template_name, const char *field, char *buffer,  \
                                 short buffer_size);                                          \
    TQ_CONFIG_API char *tqTryToGet##Op##Data(const char *template_name, const char *field,           \
                                      char *buffer, short buffer_size);
/* Five expansions give twenty declarations, for example tqGetFirstTableData and
   tqTryToGetNextData. The #undef afterwards keeps the macro name out of code that includes this
   header. */
TQ_CONFIG_FAMILY(First)
TQ_CONFIG_FAMILY(Last)
TQ_CONFIG_FAMILY(Next)
TQ_CONFIG_FAMILY(Prev)
TQ_CONFIG_FAMILY(Current)
#undef TQ_CONFIG_FAMILY

TQ_CONFIG_API char *tqGetCurrentTableDataBySub(const char *template_name, short field_index);
/* These forms choose the field by a short index, as GetTemplateFieldName does, instead of by name. */
TQ_CONFIG_API char *tqTryToGetCurrentTableDataBySub(const char *template_name, short field_index);
TQ_CONFIG_API char *tqGetCurrentDataBySub(const char *template_name, short field_index, char *buffer,
                                   short buffer_size);
TQ_CONFIG_API char *tqTryToGetCurrentDataBySub(const char *template_name, short field_index,
                                        char *buffer, short buffer_size);

/* Compared with the plain families, these add key_field, key_value and restore before any buffer
   arguments, so callers must keep that order. */
#define TQ_CONFIG_SPECIFIC_FAMILY(Op)                                                         \
    TQ_CONFIG_API char *tqGet##Op##TableData(const char *template_name, const char *field,           \
                                      const char *key_field, const char *key_value,           \
                                      short restore);                                         \
    TQ_CONFIG_API char *tqTryToGet##Op##TableData(const char *template_name, const char *field,      \
                                           const char *key_field, const char *key_value,      \
                                           short restore);                                    \
    TQ_CONFIG_API char *tqGet##Op##Data(const char *template_name, const char *field,                \
                                 const char *key_field, const char *key_value, short restore, \
                                 char *buffer, short buffer_size);                            \
    TQ_CONFIG_API char *tqTryToGet##Op##Data(const char *template_name, const char *field,           \
                                      const char *key_field, const char *key_value,           \
                                      short restore, char *buffer, short buffer_size);
/* Three expansions give twelve declarations, for example tqGetSpecificTableData and
   tqTryToGetPrevSpecificData. */
TQ_CONFIG_SPECIFIC_FAMILY(Specific)
TQ_CONFIG_SPECIFIC_FAMILY(NextSpecific)
TQ_CONFIG_SPECIFIC_FAMILY(PrevSpecific)
#undef TQ_CONFIG_SPECIFIC_FAMILY

#ifdef __cplusplus
}
#endif

#endif /* TQCONFIG_H */
