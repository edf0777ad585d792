# bash completion for brevant: its options, databases (*.brv) after -x, --save and --update, file lists
# after --files-from, and sources or directories elsewhere.
_brevant() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
        -x | --save | --update)
            _filedir brv 2>/dev/null || COMPREPLY=($(compgen -f -X '!*.brv' -- "$cur") $(compgen -d -- "$cur"))
            return ;;
        --files-from)
            _filedir 2>/dev/null || COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
        --refs | --defs | --names)
            return ;;
    esac
    if [[ $cur == -* ]]; then
        local options
        options=$(brevant --help 2>/dev/null | grep -o -- '--\?[a-z][a-z-]*\(=[a-z]*\)\?' | sort -u)
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    _filedir 2>/dev/null || COMPREPLY=($(compgen -f -- "$cur"))
}
complete -F _brevant brevant
