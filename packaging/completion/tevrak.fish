# fish completion for tevrak: the commands, and each command's options as the
# program's own help lists them.
function __tevrak_options
    set -l command (commandline -opc)[2]
    tevrak $command --help 2>/dev/null | string match -r '^ +-[-A-Za-z0-9,]+' | string trim | string split ','
end
complete -c tevrak -f
complete -c tevrak -n __fish_use_subcommand -a "(tevrak --help 2>/dev/null | string replace -rf '^  ([a-z][a-z0-9]*) +(.*)' '\$1\t\$2')"
complete -c tevrak -n 'not __fish_use_subcommand' -a '(__tevrak_options)'
complete -c tevrak -l lang -x -a 'zh en'
