// The console pane: plays the program's console text as a terminal shows it. CR LF ends a
// line, a lone CR goes back to the line's start, BS moves one column left (the line
// editor's erasing writes BS, blank, BS); every other character is written at the cursor.
// Finished lines are text nodes of their own, so that a screen reader hears each once.
// A line the program read from the address is shown as typed input: an element of class
// "typed" holding the line and its line end.
'use strict';

class NumlabTerminal {
  constructor(element) {
    this.element = element;
    this.clear();
  }

  clear() {
    this.element.textContent = '';
    this.line = [];
    this.column = 0;
    this.current = document.createTextNode('');
    this.element.append(this.current);
  }

  write(text) {
    for (const ch of text) {
      if (ch === '\n') {
        this.current.data = this.line.join('') + '\n';
        this.newLine();
      } else if (ch === '\r') {
        this.column = 0;
      } else if (ch === '\b') {
        if (this.column > 0) this.column -= 1;
      } else {
        while (this.line.length < this.column) this.line.push(' ');
        this.line[this.column] = ch;
        this.column += 1;
      }
    }
    this.current.data = this.line.join('');
    this.scrollToEnd();
  }

  // Once a frame, not at every write: reading the height lays the page out.
  scrollToEnd() {
    if (this.scrolling) return;
    this.scrolling = true;
    requestAnimationFrame(() => {
      this.scrolling = false;
      this.element.scrollTop = this.element.scrollHeight;
    });
  }

  // The input goes after what the current line holds, and ends the line.
  writeInput(line) {
    this.current.data = this.line.join('');
    const typed = document.createElement('span');
    typed.className = 'typed';
    typed.textContent = line + '\n';
    this.element.append(typed);
    this.newLine();
    this.scrollToEnd();
  }

  newLine() {
    this.current = document.createTextNode('');
    this.element.append(this.current);
    this.line = [];
    this.column = 0;
  }

  text() {
    return this.element.textContent;
  }
}
