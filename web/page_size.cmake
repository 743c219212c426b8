# Writes the page, OUTPUT, from TEMPLATE (index.html with its files already named), giving it the
# size in bytes of its module, MODULE, for its loading bar. Run as a script:
#   cmake -DTEMPLATE=<page> -DMODULE=<quendravolik.wasm> -DOUTPUT=<index.html> -P page_size.cmake
file(SIZE ${MODULE} QV_MODULE_BYTES)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
