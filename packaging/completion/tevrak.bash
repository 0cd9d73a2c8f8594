# bash completion for tevrak: the commands, and each command's options as
# the program's own help lists them, so that it never falls behind.
_tevrak() {
  local cur prev words cword
  _init_completion || return

  local command="" i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --lang) ((i++)) ;;
      -*) ;;
      *) command=${words[i]}; break ;;
    esac
  done

  case $prev in
    --lang) COMPREPLY=($(compgen -W "zh en" -- "$cur")); return ;;
    --html | --db | --batch | --config | --ledger | --output | -o) _filedir; return ;;
    --sampleweb | --pages) _filedir -d; return ;;
  esac

  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "--help --version --lang" -- "$cur"))
    else
      local commands
      commands=$("${words[0]}" --help 2>/dev/null | sed -n '/^Subcommands:/,$ s/^  \([a-z][a-z0-9]*\) .*/\1/p')
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
    return
  fi

  if [[ $cur == -* ]]; then
    local options
    options=$("${words[0]}" "$command" --help 2>/dev/null | grep -oE '^ +-[-A-Za-z0-9,]+' | tr ',' '\n' | tr -d ' ')
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  else
    _filedir
  fi
}
complete -F _tevrak tevrak
