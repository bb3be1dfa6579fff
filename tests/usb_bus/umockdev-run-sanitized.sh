#!/bin/sh
# umockdev's preloaded library comes before the sanitizer's runtime, which
# AddressSanitizer refuses unless told the order is meant.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" exec "$UMOCKDEV_RUN" -- "$@"
