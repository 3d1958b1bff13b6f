// Asyncify wraps every export of the program so that a sleep knows which call its stack
// began with (main's). The exports that each call under a C++ try block goes through
// (stackSave, stackRestore, setThrew, the dynCall_ trampolines) are never the bottom of a
// sleep's stack, yet their wrappers cost more than the calls: they are called unwrapped.
(function unwrapTrampolines() {
  let raw = null;
  const instrument = Asyncify.instrumentWasmExports;
  Asyncify.instrumentWasmExports = (exports) => {
    raw = exports;
    return instrument(exports);
  };
  addOnInit(() => {
    const names = ['stackSave', 'stackRestore', '_setThrew'];
    for (const name of Object.keys(Module)) if (name.startsWith('dynCall_')) names.push(name);
    for (const name of names) {
      const key = /\["asm"\]\["([^"]+)"\]/.exec(String(Module[name]));
      if (!key || typeof raw[key[1]] !== 'function') continue;
      // eslint-disable-next-line no-eval
      eval(`${name} = Module[name] = raw[key[1]]`);
    }
  });
})();
