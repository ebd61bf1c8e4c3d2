/* The desktop layer's public header: the Win32 subset (ANSI, 64-bit model) that programs
 * compile against and libw32 implements. */
#ifndef W32_WINDOWS_H
#define W32_WINDOWS_H

#include "w32/types.h"
#include "w32/constants.h"
#include "w32/controls.h"
#include "w32/user.h"
#include "w32/gdi.h"
#include "w32/kernel.h"
#include "w32/module.h"
#include "w32/resources.h"

#endif /* W32_WINDOWS_H */
