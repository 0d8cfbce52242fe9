# cmake -DINPUT=<pem> -DOUTPUT=<cpp> -P EmbedTrustedRoots.cmake
# Writes a source file that returns the PEM bundle as one string.
file(READ "${INPUT}" _pem)
if(NOT _pem MATCHES "-----BEGIN CERTIFICATE-----")
  message(FATAL_ERROR "${INPUT} holds no certificate")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}. Do not edit.\n"
  "#include \"platform/linux/trusted_roots.h\"\n\n"
  "namespace tavlo {\n\n"
  "std::string_view compiled_trusted_roots() {\n"
  "    static constexpr char kPem[] = R\"tavlo_pem(${_pem})tavlo_pem\";\n"
  "    return {kPem, sizeof kPem - 1};\n"
  "}\n\n"
  "}  // namespace tavlo\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
