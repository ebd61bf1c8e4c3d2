/*
 * old_names.h - builds a test program written with the tq names against the older names of
 * tqcompat.h instead, wherever the older API has a function of the same arguments.  Given to
 * the compiler ahead of the program's source (-include), so the program itself is unchanged:
 * the same source built both ways must give the same results.
 */
#ifndef TQ_OLD_NAMES_H
#define TQ_OLD_NAMES_H

#include <tqcompat.h>

#define tqSwitchScreen RegisterScreen
#define tqSwitchScreenAndZVX RegisterScreenAndZVX
#define tqLoadZVX LoadZVX
#define tqUnloadZVX UnLoadZVX
#define tqBindProtocol BindProtocol
#define tqUnbindProtocol UnBindProtocol
#define tqGetMessage GetMessageText
#define tqAbortPortal AbortWindow
#define tqCheckPortalTitle CheckTitle
#define tqCmdType CmdType
#define tqCmdTypeInt CmdTypeKey
#define tqDefineWindowHandle DefineWindow
#define tqDefineWinHandleBetweenPrompts DefineWindowBetweenPrompts
#define tqDefinedWindowContainsString DefinedWindowContainsString
#define tqEscapePortal EscapeFromWindow
#define tqFieldContainsValue FieldContainsValue
#define tqGetDefinedWindowSubText GetDefinedWindowSubText
#define tqGetDefinedWindowText GetDefinedWindowText
#define tqGetReverseVideoText GetReverseVideoText
#define tqGetScreenSubText GetScreenSubText
#define tqGetScreenText GetScreenText
#define tqPositionList PositionInWindow
#define tqPutCursorAtField PutCursorAtField
#define tqSelectList SelectFromWindow
#define tqSetFieldValue SetFieldValue
#define tqTryToPutCursorAtField TryToPutCursorAtField
#define tqUndefineWindowHandle UnDefineWindow
#define tqFormContainsField WindowContainsField
#define tqPortalContainsString WindowContainsString
#define tqMenuTypeInt WindowTypeKey
#define tqMark Mark

#endif /* TQ_OLD_NAMES_H */
