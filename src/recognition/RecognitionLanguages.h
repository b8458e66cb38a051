#pragma once

// Which language models read a picture. Both lets each line be read by what its letters need.
// The settings keep the user's choice in these terms, so the fronts hand it on as it is.
enum class RecognitionLanguages { Arabic, English, Both };
