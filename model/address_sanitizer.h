// OSTREL_ADDRESS_SANITIZER: defined to 1 in builds with the address sanitizer, whichever
// compiler made them (one defines a macro, the other answers a feature test).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_ADDRESS_SANITIZER 1
#endif
#endif
