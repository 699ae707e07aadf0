// The setup program's identity, read by its version resource and by the Programs and Features
// entry it writes, so that both name the product alike. Macros and include guards only: the
// resource compiler reads this file too.
#ifndef OFC_SETUP_PRODUCT_IDENTITY_H
#define OFC_SETUP_PRODUCT_IDENTITY_H

#define OFC_SETUP_COMPANY L"Quorvane"
// "Dremlock" and the Chinese for "browser plug-in", as the plug-ins' own resources name it.
#define OFC_SETUP_PRODUCT_NAME L"Dremlock\x6d4f\x89c8\x5668\x63d2\x4ef6"
// "Quorvane browser plug-in setup tool", the window's welcome caption.
#define OFC_SETUP_DESCRIPTION L"Quorvane\x6d4f\x89c8\x5668\x63d2\x4ef6\x5b89\x88c5\x5de5\x5177"

#endif
