#pragma once
// PLANTORA_SANITIZED_BUILD is defined in builds with AddressSanitizer or ThreadSanitizer, whose
// shadow memory reserves terabytes of address space and whose allocators are their own.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLANTORA_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PLANTORA_SANITIZED_BUILD 1
#endif
#endif
