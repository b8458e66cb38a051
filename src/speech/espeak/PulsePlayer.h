#pragma once

struct SpeechJob;

// Plays a job's audio on the sound server as the engine makes it, and tells the
// job's marks when their sample is handed to the server. PulseAudio's own API is what both a
// PulseAudio and a PipeWire desktop serve (pipewire-pulse), from one small library. The server
// keeps only a short buffer, so that a stop is heard at once. Ends the job: its listener's
// Finished is the last call.
void PlayJob(SpeechJob& job, int sampleRate);
