import { describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import {
  MessageScrollerButton,
  MessageScrollerItem,
  MessageScrollerProvider,
  mergeProps,
  stateAttributes,
  useMessageScroller,
} from '../../src/lib/messageScroller/parts';

describe('message scroller parts', () => {
  it('refuses to run outside a scroller', () => {
    const spy = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const Probe = () => {
      useMessageScroller();
      return null;
    };
    expect(() => render(<Probe />)).toThrow('useMessageScroller must be used within a MessageScroller.');
    expect(() => render(<MessageScrollerItem messageId="m1" />)).toThrow('MessageScrollerItem must be used within a MessageScroller.');
    spy.mockRestore();
  });

  it('an inactive button cannot be focused and a click does nothing', () => {
    const onClick = vi.fn();
    render(
      <MessageScrollerProvider>
        <MessageScrollerButton onClick={onClick} tabIndex={3} />
      </MessageScrollerProvider>,
    );
    const button = screen.getByText('Scroll to end');
    expect(button.getAttribute('data-active')).toBe('false');
    expect(button.getAttribute('data-direction')).toBe('end');
    expect(button.getAttribute('tabindex')).toBe('-1');
    expect(button.hasAttribute('inert')).toBe(true);
    button.click();
    expect(onClick).not.toHaveBeenCalled();
  });

  it('merges properties: classes append, styles merge, later handlers run first and may stop the earlier', () => {
    const order: string[] = [];
    const merged = mergeProps(
      { className: 'a', style: { color: 'red', top: 1 }, onClick: () => order.push('earlier'), title: 'x' },
      { className: 'b', style: { top: 2 }, onClick: () => order.push('later'), title: undefined },
    );
    expect(merged.className).toBe('a b');
    expect(merged.style).toEqual({ color: 'red', top: 2 });
    expect(merged.title).toBe('x');
    (merged.onClick as (e: object) => void)({ defaultPrevented: false });
    expect(order).toEqual(['later', 'earlier']);
    const stopped = mergeProps({ onClick: () => order.push('never') }, { onClick: () => undefined });
    (stopped.onClick as (e: object) => void)({ defaultPrevented: true });
    expect(order).not.toContain('never');
  });

  it('turns state into data attributes', () => {
    expect(stateAttributes({ slot: 'x', isOpen: true, hidden: false, none: null, count: 2 })).toEqual({
      'data-slot': 'x',
      'data-is-open': '',
      'data-count': '2',
    });
    expect(stateAttributes({ active: false }, { active: (v) => ({ 'data-active': v ? 'true' : 'false' }) })).toEqual({
      'data-active': 'false',
    });
  });
});
