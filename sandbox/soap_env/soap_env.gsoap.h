// The gSOAP runtime's global serializers, for programs whose services all
// live in C++ namespaces. Intentionally declares nothing.
