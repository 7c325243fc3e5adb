// JavaScript the page's C++ side links against. SDL2's audio and timer code call emscripten's
// autoResumeAudioContext and dynCall, which the linker only keeps when something asks for them.
mergeInto(LibraryManager.library, {
  sufia_keep_sdl_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  sufia_keep_sdl_helpers: function () {},
});
