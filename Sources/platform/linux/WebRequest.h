#pragma once

#include "core/String.h"

#include <cstddef>

// One-shot HTTP requests, synchronous on the calling thread (a worker: the update check,
// the crash-log upload). Only https addresses are asked (plain http only on this machine's
// loopback) and only redirects to https are followed, certificates are checked, and every
// request ends within its time-outs, so that a stalled server cannot hold a worker, and
// through it, quitting.

namespace orvel {

struct WebRequestLimits {
    double connectSeconds { 15.0 };
    double totalSeconds { 60.0 };
    // The most a GET answer may hold; a longer one fails.
    size_t maximumAnswerBytes { 4 * 1024 * 1024 };
};

// POSTs one form field as multipart/form-data. True when the server answered with a 2xx
// status.
bool PostStringToURL(String url, String fieldName, String value, const WebRequestLimits& = WebRequestLimits());

// GETs the resource as UTF-8 text into `text`. False, with `text` unchanged, on any failure
// or a status other than 2xx.
bool fillWithURL(String& text, String url, const WebRequestLimits& = WebRequestLimits());

// The text with every byte of its UTF-8 form but letters, digits and "-._~" written as "%XX",
// so that it stands as one value in an address's query.
String percentEncodedForURL(const String& text);

} // namespace orvel
