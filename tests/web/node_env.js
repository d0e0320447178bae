// Linked before the test programs of the web build (--pre-js): under node they see node's
// environment, as a native program sees its own (CTest passes settings to the tests that way).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (typeof process === 'object' && process.env) Object.assign(ENV, process.env);
});
